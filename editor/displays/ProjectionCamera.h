// A small perspective camera for the decay display: box coordinates to pixels.
// Points are row vectors, (x, y, z, 1) times a row-major 4 x 4 matrix. Single
// precision, as the display's pixel positions are fixed by it.
//
// A record with free operations: Create allocates it zero-filled, its user owns
// it and frees it with Destroy.
#pragma once

struct Mat4
{
    float m[4][4];
};

void Mat4Zero(Mat4* out);
void Mat4Identity(Mat4* out);
// out = a b (out may be a or b).
void Mat4Multiply(Mat4* out, const Mat4& a, const Mat4& b);
// out = v m, v a row vector of four.
void Mat4TransformVec4(float out[4], const float v[4], const Mat4& m);

struct ProjectionCamera
{
    // Viewport: screen x = a / depth x xScale + xOffset, screen y = yOffset - b / depth x yScale.
    float xScale;
    float xOffset;
    float yScale;
    float yOffset;
    Mat4 translation;  // T: the eye to the origin
    Mat4 axisSwap;     // F: (x, y, z) to (x, z, -y)
    Mat4 azimuth;      // R1
    Mat4 elevation;    // R2
    Mat4 depthFlip;    // P
    Mat4 view;         // V = T F R1 R2 P
    Mat4 perspective;  // S
    Mat4 combined;     // M = V S, the one the projection uses
    float lens;
    float sensor;
    float extraDistance;
    float eye[3];

    struct Point
    {
        float x;
        float y;
        float depth;
    };

    // Zero-filled, then Setup with direction (1, 1, 1), lens 1024, sensor 256, extra
    // distance 1024, and a viewport of 128 everywhere. Null when out of memory.
    static ProjectionCamera* Create();
    static void Destroy(ProjectionCamera* camera);
    // Looks at the origin from direction (not normalised) at distance lens + extra distance.
    static void Setup(ProjectionCamera* camera, const float direction[3], float lens, float sensor,
                      float extraDistance);
    static void SetViewport(ProjectionCamera* camera, float xScale, float xOffset, float yScale, float yOffset);
    static void SetSquareViewport(ProjectionCamera* camera, float size);
    static Point ProjectWithDepth(const ProjectionCamera* camera, float x, float y, float z);
    // Screen x and y only.
    static Point Project(const ProjectionCamera* camera, float x, float y, float z);
};
