#include "content/visuals/GateVisuals.h"

#include "content/visuals/MeshKit.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/runs/RunCourse.h"

namespace Content::Visuals {

using engine::Color;
using engine::Vec3;

namespace {

const Color kPost{0.92f, 0.92f, 0.90f, 1.0f};
const Color kStart{0.16f, 0.66f, 0.28f, 1.0f};
const Color kFlag{0.98f, 0.52f, 0.10f, 1.0f};
const Color kDark{0.08f, 0.08f, 0.09f, 1.0f};
constexpr float kPostHeight = 3.4f;  // above the gate's centre (m): a rider in the air passes under the banner
constexpr float kPostFoot = 1.5f;    // below it, so a post on a banked berm's low side still reaches the ground (m)

// A post at `foot` (the gate's line end, relative to its centre), with a checkpoint's flag.
void Post(engine::MeshData& m, const Scripts::Runs::RunGate& gate, const Vec3& foot, bool flag) {
    MeshKit::Tube(m, foot - engine::kUp * kPostFoot, foot + engine::kUp * kPostHeight, 0.07f, kPost, 8);
    if (!flag) return;
    // Flying back towards the rider who is coming.
    MeshKit::Block(m, foot + engine::kUp * (kPostHeight - 0.35f) - gate.forward * 0.3f, Vec3(0.04f, 0.55f, 0.6f), kFlag,
                   engine::LookRotation(gate.forward, engine::kUp));
}

// The banner across the top: green at the start, two rows of black and white squares at the finish.
void Banner(engine::MeshData& m, const Scripts::Runs::RunGate& gate, bool finish) {
    const Vec3 right = gate.Right();
    const engine::Quat facing = engine::LookRotation(gate.forward, engine::kUp);
    const int columns = finish ? static_cast<int>(2.0f * gate.halfWidth / 0.5f) : 1;
    const int rows = finish ? 2 : 1;
    const float width = 2.0f * gate.halfWidth / static_cast<float>(columns);
    const float height = finish ? 0.25f : 0.5f;
    for (int k = 0; k < columns * rows; ++k) {
        const int column = k % columns, row = k / columns;
        const Color c = !finish ? kStart : ((column + row) % 2 == 0 ? kDark : kPost);
        const Vec3 centre = right * (width * (static_cast<float>(column) + 0.5f) - gate.halfWidth) +
                            engine::kUp * (kPostHeight - 0.3f - height * static_cast<float>(row));
        MeshKit::Block(m, centre, Vec3(width, height, 0.05f), c, facing);
    }
}

engine::MeshData GateMesh(const Scripts::Runs::RunGate& gate, bool start, bool finish) {
    engine::MeshData m;
    const bool checkpoint = !start && !finish;
    Post(m, gate, -gate.Right() * gate.halfWidth, checkpoint);
    Post(m, gate, gate.Right() * gate.halfWidth, checkpoint);
    if (!checkpoint) Banner(m, gate, finish);
    return m;
}

}  // namespace

engine::SceneObject& AttachCourseGates(engine::Scene& scene, const Scripts::Runs::RunCourse& course,
                                       std::shared_ptr<engine::Material> material) {
    engine::ActivationBatch batch(scene.GetRuntime());
    engine::SceneObject& root = scene.CreateObject("CourseGates");
    for (size_t i = 0; i < course.gates.size(); ++i) {
        const Scripts::Runs::RunGate& gate = course.gates[i];
        const bool start = i == 0, finish = i + 1 == course.gates.size();
        engine::SceneObject& o = root.CreateChild(start ? "StartGate" : finish ? "FinishGate" : "Checkpoint" + std::to_string(i));
        o.transform.SetLocalPosition(gate.centre);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = std::make_shared<engine::Mesh>(GateMesh(gate, start, finish), o.Name());
        r.material = material;
        r.isStatic = false;
    }
    return root;
}

}  // namespace Content::Visuals
