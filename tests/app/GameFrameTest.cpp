#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <epoxy/gl.h>

#include <cstdio>

#include "app/game/GameWorld.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "app/session/RidingSession.h"
#include "content/park/ParkLayout.h"
#include "content/park/RidingGround.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Scene.h"
#include "game/environment/DecalMeshProjector.h"
#include "engine/anim/Humanoid.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/Cameras.h"

using engine::Color;
using engine::SceneObject;
using engine::Vec3;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

bool SkyLike(const Color& c) { return c.b > 0.5f && c.b > c.r + 0.1f && c.b >= c.g; }
bool GroundLike(const Color& c) { return c.b < c.g || c.b < c.r; }

// The game's world on a hidden window's context, drawing into an offscreen target.
class GameFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OpenWindow(false); }
    // A hidden window on desktop GL 3.3, or on OpenGL ES 3.0 (the phones' API).
    static void OpenWindow(bool gles) {
        std::string reason;
        if (!engine::Window::DisplayAvailable(&reason)) {
            s_skip = reason;
            return;
        }
        try {
            engine::WindowSettings ws;
            ws.hidden = true;
            ws.width = kWidth;
            ws.height = kHeight;
            ws.vsync = false;
            ws.glesContext = gles;
            s_window = std::make_unique<engine::Window>(ws);
        } catch (const std::exception& e) {
            s_skip = e.what();
        }
    }
    static void TearDownTestSuite() { s_window.reset(); }

    void SetUp() override {
        if (!s_window) GTEST_SKIP() << "no window here: " << s_skip;
        s_window->MakeCurrent();
        engine::Shader::SetVersionLine(s_window->GlslVersionLine());
        engine::PreferenceStore::Instance().DeleteAll();  // in memory: start on the follow camera
        // Full resolution, so a thin limb covers whole pixels; the settings start at a fraction.
        engine::PreferenceStore::Instance().SetFloat("ScreenResolution", 1.0f);
        engine::PreferenceStore::Instance().SetInt("TextureResolution", 0);
        App::GameWorldOptions o;
        o.scene = "Park";
        o.dataFolder = engine::DataFolder::Resolve();
        o.inputOnGameTime = true;
        _world = std::make_unique<App::GameWorld>(o);
        _output = std::make_unique<engine::RenderTarget>("test output",
                                                         engine::TargetDescriptor{kWidth, kHeight, true, true, false});
        _world->GetRenderer().SetOutputTarget(_output.get());
        _world->Cameras().brain->Settings().aspect = static_cast<float>(kWidth) / kHeight;
    }
    void TearDown() override {
        _world.reset();
        _output.reset();
    }

    engine::Image Run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) _world->Frame(1.0 / 60.0);
        return _world->GetRenderer().ReadOutputPixels();
    }
    // Where a world point lands on the image, as the render camera (placed by the brain) sees it.
    // The reddest pixel within two of it, so a pixel's rounding cannot land on an outline.
    bool PixelOf(const engine::Image& image, const Vec3& world, Color& out) const {
        const Vec3 v = _world->Cameras().camera->WorldToViewportPoint(world, static_cast<float>(kWidth) / kHeight);
        if (v.z <= 0.0f || v.x < 0.0f || v.x >= 1.0f || v.y < 0.0f || v.y >= 1.0f) return false;
        const int px = static_cast<int>(v.x * kWidth), py = static_cast<int>(v.y * kHeight);
        float best = -10.0f;
        for (int y = std::max(0, py - 2); y <= std::min(kHeight - 1, py + 2); ++y) {
            for (int x = std::max(0, px - 2); x <= std::min(kWidth - 1, px + 2); ++x) {
                const Color c = image.Pixel(x, y);
                if (c.r - c.g - c.b > best) {
                    best = c.r - c.g - c.b;
                    out = c;
                }
            }
        }
        return true;
    }
    Vec3 RayAt(float x, float y) const {
        return _world->Cameras().camera->ViewportPointToRayDirection(engine::Vec2(x, y),
                                                                    static_cast<float>(kWidth) / kHeight);
    }
    // Sky where the view looks up, ground where it looks down.
    void ExpectSkyAboveGroundBelow(const engine::Image& image, const char* view) const {
        ASSERT_GT(RayAt(0.5f, 0.97f).y, 0.0f) << view;
        EXPECT_TRUE(SkyLike(image.Pixel(kWidth / 2, kHeight - 3))) << view;
        ASSERT_LT(RayAt(0.05f, 0.03f).y, 0.0f) << view;
        EXPECT_TRUE(GroundLike(image.Pixel(kWidth / 20, 3))) << view;
    }

    const engine::Humanoid& Rider() const {
        return *_world->Session().BikeObject().FindChild("Rider")->GetComponent<engine::Humanoid>();
    }
    // Whether the two images differ near where `world` projects (within two pixels).
    bool DiffersAt(const engine::Image& a, const engine::Image& b, const Vec3& world) const {
        const Vec3 v = _world->Cameras().camera->WorldToViewportPoint(world, static_cast<float>(kWidth) / kHeight);
        if (v.z <= 0.0f || v.x < 0.0f || v.x >= 1.0f || v.y < 0.0f || v.y >= 1.0f) return false;
        const int px = static_cast<int>(v.x * kWidth), py = static_cast<int>(v.y * kHeight);
        float most = 0.0f;
        for (int y = std::max(0, py - 2); y <= std::min(kHeight - 1, py + 2); ++y) {
            for (int x = std::max(0, px - 2); x <= std::min(kWidth - 1, px + 2); ++x) {
                const Color p = a.Pixel(x, y), q = b.Pixel(x, y);
                most = std::max(most, std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b));
            }
        }
        // A tenth: the filmic curve compresses the dark end, where a foot in the bike's shadow sits.
        return most > 0.1f;
    }

    static std::unique_ptr<engine::Window> s_window;
    static std::string s_skip;
    std::unique_ptr<App::GameWorld> _world;
    std::unique_ptr<engine::RenderTarget> _output;
};

std::unique_ptr<engine::Window> GameFrame::s_window;
std::string GameFrame::s_skip;

class GameFrameEs : public GameFrame {
protected:
    static void SetUpTestSuite() { OpenWindow(true); }
};

struct ScreenBox {
    int x0, y0, x1, y1;
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The share of pixels, outside the boxes round what moves, whose colour changed by more than
// `step` between two frames.
float ChangedShare(const engine::Image& a, const engine::Image& b, const std::vector<ScreenBox>& moving, float step) {
    int changed = 0, counted = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (std::any_of(moving.begin(), moving.end(), [&](const ScreenBox& m) { return m.Contains(x, y); })) continue;
            const Color p = a.Pixel(x, y), q = b.Pixel(x, y);
            ++counted;
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > step) ++changed;
        }
    }
    return counted ? static_cast<float>(changed) / static_cast<float>(counted) : 0.0f;
}

}  // namespace

TEST_F(GameFrame, TheFollowViewShowsSkyTerrainAndTheBikeWhereTheCameraPutsThem) {
    engine::Image image = Run(1.0);
    engine::Screenshot::WritePng("game_follow.png", image);
    EXPECT_EQ(_world->Cameras().brain->ActiveCamera(), static_cast<engine::VirtualCameraBase*>(_world->Cameras().follow));
    ExpectSkyAboveGroundBelow(image, "follow");

    // The rider's jersey where the camera projects the rider's chest.
    const Vec3 chest = _world->Cameras().chest->Follow()->Position();
    Color c;
    ASSERT_TRUE(PixelOf(image, chest - Vec3(0.0f, 0.15f, 0.0f), c));
    EXPECT_GT(c.r, 0.3f) << c.r << " " << c.g << " " << c.b;
    EXPECT_GT(c.r, c.g * 2.0f) << c.r << " " << c.g << " " << c.b;
    EXPECT_GT(c.r, c.b * 2.0f) << c.r << " " << c.g << " " << c.b;

    // Without the bike's models that pixel shows what is behind them.
    for (engine::SceneObject* o : {_world->BikeModels().rider, _world->BikeModels().frame}) o->SetActive(false);
    engine::Image bare = Run(1.0 / 60.0);
    Color behind;
    ASSERT_TRUE(PixelOf(bare, chest - Vec3(0.0f, 0.15f, 0.0f), behind));
    EXPECT_GT(std::abs(behind.r - c.r) + std::abs(behind.g - c.g) + std::abs(behind.b - c.b), 0.2f);
}

TEST_F(GameFrame, CyclingShowsTheHeadAndTheChestViews) {
    Run(0.5);
    auto& rig = _world->Cameras();
    struct View {
        engine::VirtualCamera* camera;
        Scripts::Camera::Cameras::Type type;
        const char* name;
    };
    for (View v : {View{rig.head, Scripts::Camera::Cameras::Type::HEAD, "head"},
                   View{rig.chest, Scripts::Camera::Cameras::Type::CHEST, "chest"}}) {
        rig.cameras->NextCamera();
        EXPECT_EQ(rig.cameras->ActiveCameraType(), v.type) << v.name;
        engine::Image image = Run(1.0);  // past the blend
        engine::Screenshot::WritePng(std::string("game_") + v.name + ".png", image);
        EXPECT_EQ(rig.brain->ActiveCamera(), static_cast<engine::VirtualCameraBase*>(v.camera)) << v.name;
        EXPECT_FALSE(rig.brain->IsBlending()) << v.name;
        // The render camera sits where the virtual camera is: on the rider.
        EXPECT_LT(engine::Distance(rig.mainCamera->transform.Position(), v.camera->State().position), 1e-4f) << v.name;
        const Vec3 rider = Rider().BonePosition(engine::HumanBone::Chest);
        EXPECT_LT(engine::Distance(rig.mainCamera->transform.Position(), rider), 1.0f) << v.name;
        ExpectSkyAboveGroundBelow(image, v.name);
        // Looking ahead over the bar: the front wheel is in view, below the middle.
        const Vec3 front = _world->BikeModels().frontWheel->transform.Position();
        const Vec3 view = _world->Cameras().camera->WorldToViewportPoint(front, static_cast<float>(kWidth) / kHeight);
        EXPECT_GT(view.z, 0.0f) << v.name;
        EXPECT_LT(view.y, 0.5f) << v.name;
    }
}

TEST_F(GameFrame, TheFollowOrbitSwingsRoundToTheBikesSideAndStillFramesIt) {
    Run(0.5);
    auto& rig = _world->Cameras();
    // A quarter turn round the bike: the orbit heading is measured from the bike's.
    rig.follow->XAxis().SetValue(90.0f);
    rig.follow->Settings().headingRecentering.enabled = false;
    engine::Image image = Run(2.0);
    engine::Screenshot::WritePng("game_side.png", image);
    engine::SceneObject& bike = _world->Session().BikeObject();
    const Vec3 away = rig.mainCamera->transform.Position() - bike.transform.Position();
    const Vec3 flat = engine::Normalized(engine::ProjectOnPlane(away, engine::kUp));
    EXPECT_GT(std::abs(engine::Dot(flat, bike.transform.Right())), 0.9f);
    ExpectSkyAboveGroundBelow(image, "side");
    Color c;
    ASSERT_TRUE(PixelOf(image, rig.chest->Follow()->Position() - Vec3(0.0f, 0.15f, 0.0f), c));
    EXPECT_GT(c.r, c.g * 2.0f) << c.r << " " << c.g << " " << c.b;
}

TEST_F(GameFrame, ConsecutiveFramesOfARideChangeOnlyWhatMoves) {
    // Riding down the first run at speed: terrain levels, trees and grass cells change as the
    // camera moves. Between two frames 1/60 s apart only thin edges may move; a chunk or a tree
    // that popped, or shimmering grass, would change whole patches.
    engine::InputReplay replay(engine::InputRecording::Load(std::string(LOAMLINE_SOURCE_DIR) + "/tests/app/ParkStartRide.json"));
    replay.Start(_world->Session().Input(), 0.0);
    float worst = 0.0f;
    for (double at : {4.5, 5.5}) {
        engine::Image a = Run(at - _world->GetRuntime().GetTime().GameTime());
        engine::Image b = Run(1.0 / 60.0);
        if (at > 5.0) {
            engine::Screenshot::WritePng("game_ride_a.png", a);
            engine::Screenshot::WritePng("game_ride_b.png", b);
        }
        // What moves on its own: the bike and rider, the banners, the dust (a box round each).
        std::vector<ScreenBox> moving;
        auto box = [&](const Vec3& centre, const Vec3& half) {
            ScreenBox r{kWidth, kHeight, -1, -1};
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 p = centre + Vec3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                             corner & 4 ? half.z : -half.z);
                const Vec3 v = _world->Cameras().camera->WorldToViewportPoint(p, static_cast<float>(kWidth) / kHeight);
                if (v.z <= 0.0f) return;
                r.x0 = std::min(r.x0, static_cast<int>(v.x * kWidth) - 3);
                r.x1 = std::max(r.x1, static_cast<int>(v.x * kWidth) + 3);
                r.y0 = std::min(r.y0, static_cast<int>(v.y * kHeight) - 3);
                r.y1 = std::max(r.y1, static_cast<int>(v.y * kHeight) + 3);
            }
            moving.push_back(r);
        };
        box(_world->Session().BikeObject().transform.Position() + Vec3(0.0f, 0.9f, 0.0f), Vec3(1.3f, 1.3f, 1.3f));
        for (auto* r : _world->GetRuntime().Scenes().FindComponents<engine::MeshRenderer>()) {
            if (r->Object().Name() == "Banner") box(r->Object().transform.Position() + Vec3(0.0f, 0.6f, 0.0f), Vec3(1.0f));
        }
        const float share = ChangedShare(a, b, moving, 0.35f);
        std::printf("ride at %.1f s: %.2f %% of the pixels away from the bike changed by more than 0.35\n", at,
                    share * 100.0f);
        worst = std::max(worst, share);
    }
    EXPECT_GT(glm::length(_world->Session().BikeObject().GetComponent<engine::RigidBody>()->Velocity()), 4.0f);
    EXPECT_LT(worst, 0.02f);
}

TEST_F(GameFrameEs, TheWholeGameDrawsOnAnEsContext) {
    ASSERT_EQ(std::string(s_window->GlslVersionLine()), "#version 300 es");
    engine::Image image = Run(1.0);
    engine::Screenshot::WritePng("game_gles.png", image);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectSkyAboveGroundBelow(image, "gles");
    EXPECT_GT(_world->GetRenderer().LastFrameStats().triangles, 10000);
}

namespace {

// The rider's figure is drawn where its hands and feet are: with the figure hidden, the pixels
// where the camera projects the hand bones (and, from behind, the foot bones) change.
TEST_F(GameFrame, TheRidersSilhouetteCoversItsHandsAndFeetInEveryView) {
    Run(1.0);
    auto& rig = _world->Cameras();
    struct View {
        const char* name;
        bool feet;  // the feet are in this view (the head and chest views look over them)
    };
    const View views[] = {{"follow", true}, {"head", false}, {"chest", false}};
    for (const View& v : views) {
        if (std::string(v.name) != "follow") {
            rig.cameras->NextCamera();
            Run(1.0);
        }
        // The same frame drawn twice, with and without the figure.
        engine::Renderer& renderer = _world->GetRenderer();
        renderer.Render(0.0);
        engine::Image with = renderer.ReadOutputPixels();
        engine::Screenshot::WritePng(std::string("rider_") + v.name + ".png", with);
        _world->BikeModels().rider->SetActive(false);
        renderer.Render(0.0);
        engine::Image without = renderer.ReadOutputPixels();
        _world->BikeModels().rider->SetActive(true);
        const engine::Humanoid& rider = Rider();
        for (engine::HumanBone bone : {engine::HumanBone::LeftHand, engine::HumanBone::RightHand,
                                       engine::HumanBone::LeftFoot, engine::HumanBone::RightFoot}) {
            const bool foot = bone == engine::HumanBone::LeftFoot || bone == engine::HumanBone::RightFoot;
            if (foot && !v.feet) continue;
            EXPECT_TRUE(DiffersAt(with, without, rider.BonePosition(bone))) << v.name << " " << HumanBoneName(bone);
        }
    }
}

}  // namespace

namespace {

TEST_F(GameFrame, TrailSignsAndTyreTracksLieOnTheParksGroundWithinTwoCentimetres) {
    Run(1.0 / 60.0);
    engine::Scene& scene = _world->Session().GetScene();
    const std::shared_ptr<const Content::ParkLayout>& park = Content::RidingGround::Of(scene).Layout();
    ASSERT_TRUE(park);
    int signs = 0, tracks = 0;
    for (SceneObject* o : scene.AllObjects()) {
        if (o->Name() != "TrailSign" && o->Name() != "TyreTracks") continue;
        (o->Name() == "TrailSign" ? signs : tracks) += 1;
        const auto* projector = o->GetComponent<Scripts::MeshManipulation::DecalMeshProjector>();
        ASSERT_NE(projector, nullptr);
        ASSERT_TRUE(projector->Mesh());
        // The ground the wheels meet there: the terrain, or a feature's deck where one stands.
        const engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(_world->GetRuntime());
        for (const Vec3& v : projector->Mesh()->Data().positions) {
            const Vec3 w = o->transform.TransformPoint(v);
            engine::RaycastHit hit;
            ASSERT_TRUE(physics.Raycast(w + Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 10.0f));
            EXPECT_NEAR(w.y - hit.point.y, projector->VerticalOffset, 0.02f) << o->Name();
            if (o->Name() == "TrailSign") {
                EXPECT_NEAR(w.y - park->TerrainHeight(w.x, w.z), projector->VerticalOffset, 0.02f) << "on the dirt";
            }
        }
    }
    EXPECT_GE(signs, 2);
    EXPECT_EQ(tracks, 3);
}

}  // namespace
