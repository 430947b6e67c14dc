/*
 * Maps box coordinates to pixels: the eye moves to the origin, the axes turn until the view
 * direction is depth, and x and y are scaled and divided by that depth. Setup multiplies all of
 * this into one combined matrix, and projection reads only that matrix and the viewport. Changing
 * a single stage, the lens or the eye therefore has no effect until Setup runs again, while the
 * viewport can change on its own.
 */
#include "ProjectionCamera.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Below this a rotation's axis is undefined (the eye lies on it): no rotation.
constexpr double kDegenerate = 1e-9;

// Identity but for a rotation in the plane of axes a and b with cosine
// cosNum / length and sine sinNum / length (none when length is about 0).
void SetRotation(Mat4* out, int a, int b, float cosNum, float sinNum, float length)
{
    float cosR = 1.0f;
    float sinR = 0.0f;
    if (std::fabs((double) length) >= kDegenerate)
    {
        cosR = cosNum / length;
        sinR = sinNum / length;
    }
    Mat4Identity(out);
    // For row vectors this gives a' = a cos - b sin and b' = a sin + b cos.
    out->m[a][a] = cosR;
    out->m[a][b] = sinR;
    out->m[b][a] = -sinR;
    out->m[b][b] = cosR;
}
}  // namespace

void Mat4Zero(Mat4* out)
{
    for (auto& row : out->m)
        for (float& v : row)
            v = 0.0f;
}

void Mat4Identity(Mat4* out)
{
    Mat4Zero(out);
    for (int i = 0; i < 4; ++i)
        out->m[i][i] = 1.0f;
}

void Mat4Multiply(Mat4* out, const Mat4& a, const Mat4& b)
{
    // The product is built in a local because Setup passes view as both input and output; direct
    // writes would destroy entries still to be read.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    *out = r;
}

void Mat4TransformVec4(float out[4], const float v[4], const Mat4& m)
{
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
    for (int j = 0; j < 4; ++j)
        out[j] = r[j];
}

ProjectionCamera* ProjectionCamera::Create()
{
    auto* camera = static_cast<ProjectionCamera*>(std::calloc(1, sizeof(ProjectionCamera)));
    if (camera == nullptr)
        return nullptr;
    const float direction[3] = {1.0f, 1.0f, 1.0f};
    Setup(camera, direction, 1024.0f, 256.0f, 1024.0f);
    SetViewport(camera, 128.0f, 128.0f, 128.0f, 128.0f);
    return camera;
}

// Pairs with the calloc in Create, so delete must not be used; null is accepted.
void ProjectionCamera::Destroy(ProjectionCamera* camera) { std::free(camera); }

void ProjectionCamera::Setup(ProjectionCamera* c, const float d[3], float lens, float sensor, float extraDistance)
{
    if (c == nullptr)
        return;
    // The direction must not be zero, as its length is a divisor. Direction (1, 1, 0.2) with
    // distance 2050 puts the eye near (1435, 1435, 287).
    const float squares = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float length = (float) std::sqrt((double) squares);
    const float distance = lens + extraDistance;
    float eye[3];
    for (int i = 0; i < 3; ++i)
        eye[i] = d[i] * distance / length;

    Mat4Identity(&c->translation);
    for (int i = 0; i < 3; ++i)
        c->translation.m[3][i] = -eye[i];

    Mat4Zero(&c->axisSwap);
    c->axisSwap.m[0][0] = 1.0f;
    c->axisSwap.m[1][2] = -1.0f;
    c->axisSwap.m[2][1] = 1.0f;
    c->axisSwap.m[3][3] = 1.0f;

    const float l = (float) std::sqrt((double) (eye[0] * eye[0] + eye[1] * eye[1]));
    // The azimuth turn brings the box origin to x = 0, and the elevation turn then brings it to y
    // = 0, straight ahead at distance u. With the eye directly above, l is 0 and the azimuth turn
    // is skipped.
    SetRotation(&c->azimuth, 0, 2, -eye[1], eye[0], l);
    const float u = (float) std::sqrt((double) (eye[2] * eye[2] + l * l));
    SetRotation(&c->elevation, 1, 2, l, eye[2], u);

    Mat4Identity(&c->depthFlip);
    c->depthFlip.m[2][2] = -1.0f;
    Mat4Identity(&c->perspective);
    c->perspective.m[0][0] = lens / sensor;
    c->perspective.m[1][1] = lens / sensor;

    // Row vectors meet the leftmost matrix first, so this order is the order in which the stages
    // apply.
    Mat4Multiply(&c->view, c->translation, c->axisSwap);
    Mat4Multiply(&c->view, c->view, c->azimuth);
    Mat4Multiply(&c->view, c->view, c->elevation);
    Mat4Multiply(&c->view, c->view, c->depthFlip);
    Mat4Multiply(&c->combined, c->view, c->perspective);

    c->lens = lens;
    c->sensor = sensor;
    c->extraDistance = extraDistance;
    for (int i = 0; i < 3; ++i)
        c->eye[i] = eye[i];
}

void ProjectionCamera::SetViewport(ProjectionCamera* c, float xScale, float xOffset, float yScale, float yOffset)
{
    if (c == nullptr)
        return;
    c->xScale = xScale;
    c->xOffset = xOffset;
    c->yScale = yScale;
    c->yOffset = yOffset;
}

void ProjectionCamera::SetSquareViewport(ProjectionCamera* c, float size)
{
    const float half = size / 2.0f;
    SetViewport(c, half, half, half, half);
}

ProjectionCamera::Point ProjectionCamera::ProjectWithDepth(const ProjectionCamera* c, float x, float y, float z)
{
    const float v[4] = {x, y, z, 1.0f};
    float r[4];
    Mat4TransformVec4(r, v, c->combined);
    // Points need a positive depth, that is, a place in front of the eye. The origin has r[0] and
    // r[1] near 0 and lands at the viewport offsets; y is subtracted because pixel rows grow
    // downward.
    return {r[0] / r[2] * c->xScale + c->xOffset, c->yOffset - r[1] / r[2] * c->yScale, r[2]};
}

ProjectionCamera::Point ProjectionCamera::Project(const ProjectionCamera* c, float x, float y, float z)
{
    return ProjectWithDepth(c, x, y, z);
}
