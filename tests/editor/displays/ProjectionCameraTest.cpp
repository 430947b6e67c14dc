// The decay display's camera: the box corners land where the display's layout
// expects them, and the defaults of a new camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ProjectionCamera.h"

namespace
{
// A camera from Create has to go back through Destroy, so the unique_ptr gets this deleter in
// place of plain delete, and an early return from a failed ASSERT still releases it.
struct CameraDeleter
{
    void operator()(ProjectionCamera* c) const { ProjectionCamera::Destroy(c); }
};
using CameraPtr = std::unique_ptr<ProjectionCamera, CameraDeleter>;

CameraPtr DisplayCamera()
{
    CameraPtr c(ProjectionCamera::Create());
    const float direction[3] = {1.0f, 1.0f, 0.2f};
    // The eye sits 2000 + 50 = 2050 from the origin along the normalised direction: 2050 x 1 /
    // sqrt(2.04) = 1435.3 for x and y, a fifth of that for z.
    ProjectionCamera::Setup(c.get(), direction, 2000.0f, 100.0f, 50.0f);
    ProjectionCamera::SetViewport(c.get(), 128.0f, 100.0f, 128.0f, 114.0f);
    return c;
}
}  // namespace

TEST(ProjectionCamera, TheDisplaysBoxCornersLandOnTheirPixels)
{
    const CameraPtr c = DisplayCamera();
    EXPECT_NEAR(c->eye[0], 1435.3f, 0.1f);
    EXPECT_NEAR(c->eye[1], 1435.3f, 0.1f);
    EXPECT_NEAR(c->eye[2], 287.1f, 0.1f);

    struct Case
    {
        const char* what;
        float x, y, z;
        float sx, sy;
        // The origin lies on the optical axis and lands on the viewport centre almost exactly; the
        // other pixels are given to one decimal, hence 0.05.
        float tolerance;
    };
    // For (0, 0, 80) the height across the view is 79.2 at depth 2038.8, so y = 114 - 128 x 79.2 x
    // 2000 / 2038.8 / 100 = 14.5.
    const Case cases[] = {
        {"origin: low frequency, time 0, floor", 0, 0, 0, 100.0f, 114.0f, 1e-3f},
        {"highest frequency at time 0", 78, 0, 0, 29.2f, 123.9f, 0.05f},
        {"5 s at the lowest frequency", 0, 175, 0, 264.4f, 137.0f, 0.05f},
        {"top of the back corner", 0, 0, 80, 100.0f, 14.5f, 0.05f},
        {"the far top corner", 78, 175, 80, 194.3f, 39.5f, 0.05f},
    };
    for (const Case& k : cases)
    {
        const ProjectionCamera::Point p = ProjectionCamera::Project(c.get(), k.x, k.y, k.z);
        EXPECT_NEAR(p.x, k.sx, k.tolerance) << k.what;
        EXPECT_NEAR(p.y, k.sy, k.tolerance) << k.what;
    }
    EXPECT_NEAR(ProjectionCamera::ProjectWithDepth(c.get(), 0, 0, 0).depth, 2050.0f, 0.01f);
}

TEST(ProjectionCamera, CreateLooksAlongTheDiagonalIntoA256PixelViewport)
{
    const CameraPtr c(ProjectionCamera::Create());
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->lens, 1024.0f);
    EXPECT_FLOAT_EQ(c->sensor, 256.0f);
    EXPECT_FLOAT_EQ(c->extraDistance, 1024.0f);
    EXPECT_NEAR(c->eye[0], 2048.0f / std::sqrt(3.0f), 0.01f);
    // The origin is what the camera looks at: the viewport's centre.
    const ProjectionCamera::Point p = ProjectionCamera::ProjectWithDepth(c.get(), 0, 0, 0);
    EXPECT_NEAR(p.x, 128.0f, 1e-3f);
    EXPECT_NEAR(p.y, 128.0f, 1e-3f);
    EXPECT_NEAR(p.depth, 2048.0f, 0.01f);

    // The side is halved for both scale and centre: 100 gives 50 and 50.
    ProjectionCamera::SetSquareViewport(c.get(), 100.0f);
    EXPECT_FLOAT_EQ(c->xScale, 50.0f);
    EXPECT_FLOAT_EQ(c->yOffset, 50.0f);
}

// With no horizontal part in the direction, normalising it would be 0 / 0; the azimuth row must
// stay that of the identity and the projection finite.
TEST(ProjectionCamera, AnEyeStraightAboveNeedsNoAzimuth)
{
    CameraPtr c(ProjectionCamera::Create());
    const float up[3] = {0.0f, 0.0f, 1.0f};
    ProjectionCamera::Setup(c.get(), up, 1000.0f, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ(c->azimuth.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(c->azimuth.m[0][2], 0.0f);
    const ProjectionCamera::Point p = ProjectionCamera::Project(c.get(), 0, 0, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}
