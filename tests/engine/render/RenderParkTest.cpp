/*
 * Renders one dense outdoor scene and holds its cost to a small number of draw calls. A helper
 * computes the terrain's heights, ground weights and grass density from formulas, and the test
 * then places trees, tape, crate and camera by sampling those heights. With no random numbers
 * involved, each run builds the same scene. The frame statistics are checked against fixed limits
 * and against their own per-pass sums.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace loamline_test {

using namespace engine;

namespace {

// Rolling hills with a dirt trail along z, rock on the steep parts, grass off the trail.
TerrainRenderData HillyTerrain() {
    TerrainRenderData t;
    t.size = Vec3(240.0f, 30.0f, 240.0f);
    t.heightResolution = 129;
    t.heights.resize(129 * 129);
    for (int z = 0; z < 129; ++z) {
        for (int x = 0; x < 129; ++x) {
            // 129 samples bound 128 cells, so dividing by 128 puts the last sample at exactly 1.
            float fx = static_cast<float>(x) / 128.0f, fz = static_cast<float>(z) / 128.0f;
            // Heights are fractions of size.y. The terms keep them between 0.13 and 0.57, about 4
            // to 17 m of the 30 m.
            float h = 0.25f + 0.12f * std::sin(fx * 9.0f) * std::cos(fz * 7.0f) + 0.2f * fz * fz;
            t.heights[static_cast<size_t>(z * 129 + x)] = h;
        }
    }
    t.alphaResolution = 128;
    t.alphaMap.resize(128 * 128 * 4);
    t.detailResolution = 64;
    t.detailDensity.resize(64 * 64);
    for (int z = 0; z < 128; ++z) {
        for (int x = 0; x < 128; ++x) {
            float trailX = 64.0f + 10.0f * std::sin(static_cast<float>(z) * 0.08f);
            float d = std::abs(static_cast<float>(x) - trailX);
            // Full dirt up to 1 cell from the trail's centre, half at 2 and none from 3 on, which
            // is about 5.6 m.
            float dirt = std::clamp(1.5f - d * 0.5f, 0.0f, 1.0f);
            float lx = static_cast<float>(x) * 240.0f / 128.0f, lz = static_cast<float>(z) * 240.0f / 128.0f;
            // The rise is measured along x only, over 4 m. It reads t.heights, so the loop above
            // must have filled them.
            float slope = std::abs(t.SampleHeight(lx + 2.0f, lz) - t.SampleHeight(lx - 2.0f, lz)) / 4.0f;
            // Rock starts at a slope of 0.45 and is full at 0.7. Scaling by what dirt leaves keeps
            // grass from going negative, so the three weights add up to 1.
            float rock = std::clamp((slope - 0.45f) * 4.0f, 0.0f, 1.0f) * (1.0f - dirt);
            float grass = 1.0f - dirt - rock;
            size_t i = static_cast<size_t>((z * 128 + x) * 4);
            t.alphaMap[i] = static_cast<uint8_t>(grass * 255.0f);
            t.alphaMap[i + 1] = static_cast<uint8_t>(dirt * 255.0f);
            t.alphaMap[i + 2] = static_cast<uint8_t>(rock * 255.0f);
            t.alphaMap[i + 3] = 0;
            // The detail map has half the resolution, so every second cell each way is copied: x =
            // 2, z = 4 lands at 2 * 64 + 1 = 129.
            if (x % 2 == 0 && z % 2 == 0) t.detailDensity[static_cast<size_t>((z / 2) * 64 + x / 2)] = grass;
        }
    }
    return t;
}

}  // namespace

// A small park: hills, trail, grass, a forest of instanced conifers, a line of tape and a crate,
// at the game's default render scale. Saves "render_park.png" for a look, and checks that the
// frame stays within a handful of draws.
TEST_F(RenderFixture, AParkSceneDrawsInAHandfulOfCalls) {
    RenderTarget big("park output", TargetDescriptor{480, 270, true, true, false});
    _renderer->SetOutputTarget(&big);
    _renderer->SetRenderScale(0.65f);
    // The fixture turns clouds and fog off; this scene puts them back so that the frame carries
    // their cost.
    _renderer->Settings().cloudCoverage = 0.45f;
    _renderer->Settings().fogDensity = 0.002f;
    TerrainRenderer* terrain = nullptr;
    {
        ActivationBatch batch(*_runtime);
        SceneObject& sun = _scene->CreateObject("Sun");
        sun.transform.SetRotation(Euler(40.0f, -30.0f, 0.0f));
        sun.AddComponent<Light>();
        SceneObject& ground = _scene->CreateObject("Terrain");
        // The corner sits at -120, so world x and z plus 120 are the terrain's own coordinates, as
        // the SampleHeight calls below expect.
        ground.transform.SetPosition(Vec3(-120.0f, 0.0f, -120.0f));
        terrain = &ground.AddComponent<TerrainRenderer>();
        terrain->SetData(HillyTerrain());

        SceneObject& forest = _scene->CreateObject("Forest");
        auto& trees = forest.AddComponent<InstancedRenderer>();
        trees.mesh = std::make_shared<Mesh>(
            MeshBuilder::Conifer(9.0f, 2.2f, {0.35f, 0.25f, 0.16f, 1}, {0.12f, 0.30f, 0.12f, 1}));
        trees.material = _renderer->CreateMaterial("Lit");
        for (int i = 0; i < 300; ++i) {
            // The remainders scatter the trees repeatably over x from -100 to 100 and z from -60
            // to 120. For i = 10, 373 leaves 173, so x is 73.
            float x = std::fmod(static_cast<float>(i) * 37.3f, 200.0f) - 100.0f;
            float z = std::fmod(static_cast<float>(i) * 53.7f, 180.0f) - 60.0f;
            // The same curve as in HillyTerrain, in metres: a cell is 240 / 128 = 1.875 m. At z =
            // 0 the row is 64 and the trail lies near x = -17. Change both together, or trees will
            // stand on the trail.
            float trailX = (64.0f + 10.0f * std::sin((z + 120.0f) / 1.875f * 0.08f)) * 1.875f - 120.0f;
            if (std::abs(x - trailX) < 8.0f) continue;
            float y = terrain->Data().SampleHeight(x + 120.0f, z + 120.0f);
            float s = 0.7f + 0.5f * std::fmod(static_cast<float>(i) * 0.618f, 1.0f);
            // The scale applies first, about the tree's own origin, so it does not move the tree's
            // position.
            trees.AddInstance(glm::translate(Mat4(1.0f), Vec3(x, y, z)) * glm::scale(Mat4(1.0f), Vec3(s)));
        }
        SceneObject& tape = _scene->CreateObject("Tape");
        auto& line = tape.AddComponent<LineRenderer>();
        std::vector<Vec3> pts;
        for (int i = 0; i <= 10; ++i) {
            float z = -20.0f + static_cast<float>(i) * 4.0f;
            pts.push_back(Vec3(5.0f, terrain->Data().SampleHeight(125.0f, z + 120.0f) + 1.0f, z));
        }
        line.SetPositions(pts);
        line.startWidth = line.endWidth = 0.06f;
        line.startColor = line.endColor = Color{0.95f, 0.3f, 0.1f, 1.0f};

        SceneObject& crate = _scene->CreateObject("Crate");
        float cy = terrain->Data().SampleHeight(122.0f, 100.0f);
        // Half the crate's 1 m height lifts its centre so that its base meets the sampled ground.
        crate.transform.SetPosition(Vec3(2.0f, cy + 0.5f, -20.0f));
        auto& mr = crate.AddComponent<MeshRenderer>();
        mr.mesh = std::make_shared<Mesh>(MeshBuilder::Box(Vec3(1.0f)));
        mr.material = _renderer->CreateMaterial("Lit", Color{0.6f, 0.45f, 0.25f, 1.0f});
        mr.isStatic = true;

        SceneObject& cam = _scene->CreateObject("Camera");
        float camY = terrain->Data().SampleHeight(108.0f, 90.0f) + 2.0f;
        cam.transform.SetPosition(Vec3(-12.0f, camY, -30.0f));
        cam.transform.SetRotation(Euler(8.0f, 15.0f, 0.0f));
        _camera = &cam.AddComponent<Camera>();
    }
    RenderFrame();
    // The picture and the statistics below are of this second frame.
    Image img = RenderFrame();
    Screenshot::WritePng("render_park.png", img);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const FrameStats& s = _renderer->LastFrameStats();
    // Shadows: static batch, trees (the terrain casts none). Camera: a few runs of terrain chunks,
    // static batch, trees, grass, sky, lines, upscale.
    EXPECT_EQ(s.shadowDrawCalls, 2);
    EXPECT_EQ(s.Pass(FramePass::Shadow).drawCalls, 2);
    EXPECT_GE(s.Pass(FramePass::Terrain).drawCalls, 1);
    EXPECT_LE(s.drawCalls, 30);
    int draws = 0, triangles = 0;
    for (const PassStats& p : s.passes) {
        draws += p.drawCalls;
        triangles += p.triangles;
    }
    // Each draw and triangle must be booked to exactly one pass, or the sums drift from the
    // totals.
    EXPECT_EQ(draws, s.drawCalls);
    EXPECT_EQ(triangles, s.triangles);
    EXPECT_GT(terrain->GrassTuftCount(), 1000u);
    Log::Info(Format("park frame: {0} draws ({1} shadow), {2} triangles, {3} instances", s.drawCalls,
                     s.shadowDrawCalls, s.triangles, s.instances));
    std::printf("park frame: %d draws (%d shadow), %d triangles, %d instances, %zu grass tufts\n",
                s.drawCalls, s.shadowDrawCalls, s.triangles, s.instances, terrain->GrassTuftCount());
}

}  // namespace loamline_test
