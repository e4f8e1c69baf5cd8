// loamline-crash-soak: crash after crash through the game's own code, and the ragdoll watched
// throughout. Four kinds take turns: off the six-metre deck, into a branch at chest height, a
// manual pulled far past its limit, and off the deck again under random steering, pitch and jump
// input. After each the body must come to rest and the bike respawn under it; then the Respawn
// action takes the bike back to the start for the next.
//
//   loamline-crash-soak [CRASHES]   (default 500; SOAK_VERBOSE=1 prints every crash)
//
// Prints the fastest limb, the widest joint gap, the crashes and respawns, and the resident memory
// after the first round and at the end; exits 1 when a limb went faster than 60 m/s, a joint was
// pulled more than 3 cm apart, a crash did not end in a respawn, anything went non-finite, or the
// memory grew by more than 8 MB.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

#include "engine/physics/BoxCollider.h"
#include "game/crash/CrashManager.h"
#include "game/respawn/Respawn.h"
#include "tests/game/crash/CrashScenes.h"
#include "tests/game/vehicle/BikeRig.h"

namespace {

using bikerig::BikeRig;
using engine::Vec3;
using Scripts::Crash::CrashManager;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Totals {
    int crashes = 0;
    int respawns = 0;
    int stuck = 0;
    int missed = 0;  // random rides that landed and rode on
    int nonFinite = 0;
    float fastestLimb = 0.0f;
    float widestGap = 0.0f;
    int causes[5] = {};
};

enum class Kind { Drop, Tree, Manual, Random };
const char* Name(Kind k) {
    switch (k) {
        case Kind::Drop: return "drop";
        case Kind::Tree: return "tree";
        case Kind::Manual: return "manual";
        default: return "random";
    }
}

// One ground and its rider, crashed again and again.
class Course {
public:
    Course(Kind kind, uint32_t seed) : _kind(kind), _random(seed), _rig(Ground(kind)) {
        _rig.input->AddDevice("Keyboard");
        if (kind == Kind::Tree) crashscenes::TreeWithABranchAcross(_rig, 30.0f);
        _rig.Run(0.5f);
    }

    // Rides into one crash and waits for its respawn; false when it never came.
    bool CrashOnce(Totals& totals) {
        CrashManager& crash = _rig.session->Crash();
        Scripts::Vehicle::Respawn::Respawn& respawn = _rig.session->GetRespawn();
        if (!Provoke(crash)) {
            // Random input may ride the drop out: no crash to watch, back to the start.
            ++totals.missed;
            Restart(respawn);
            return false;
        }
        _rig.Pedal(0.0f);
        _rig.Steer(0.0f);
        ++totals.crashes;
        ++totals.causes[static_cast<int>(crash.LastCause())];
        const int before = respawn.RespawnCount();
        bool finite = true;
        _fastest = _widest = 0.0f;
        const bool back = _rig.RunUntil([&] {
            if (crash.IsRagdoll()) {
                _fastest = std::max(_fastest, crash.FastestLimbSpeed());
                _widest = std::max(_widest, crash.LargestJointGap());
                totals.fastestLimb = std::max(totals.fastestLimb, crash.FastestLimbSpeed());
                totals.widestGap = std::max(totals.widestGap, crash.LargestJointGap());
                for (engine::SceneObject* limb : crash.Limbs()) finite = finite && Finite(limb->transform.Position());
            }
            finite = finite && Finite(_rig.root->transform.Position());
            return !finite || (respawn.RespawnCount() > before && !respawn.Respawning());
        }, 20.0f);
        if (!finite) {
            ++totals.nonFinite;
            return false;
        }
        if (!back) {
            std::printf("%s: crash %d without a respawn\n", Name(_kind), totals.crashes);
            ++totals.stuck;
            return false;
        }
        ++totals.respawns;
        if (std::getenv("SOAK_VERBOSE")) {
            std::printf("%s crash %d cause %d: fastest %.2f widest %.4f\n", Name(_kind), totals.crashes,
                        static_cast<int>(crash.LastCause()), _fastest, _widest);
        }
        Restart(respawn);
        return true;
    }

private:
    // The Respawn action: back to the start for the next one.
    void Restart(Scripts::Vehicle::Respawn::Respawn& respawn) {
        _rig.Pedal(0.0f);
        _rig.Steer(0.0f);
        _rig.AirStick(0.0f, 0.0f);
        _rig.JumpButton(false);
        const int placed = respawn.RespawnCount();
        _rig.input->QueueValue("<Keyboard>/7", engine::InputValue::Float(1.0f), _rig.input->ClockTime());
        _rig.Step();
        _rig.input->QueueValue("<Keyboard>/7", engine::InputValue::Float(0.0f), _rig.input->ClockTime());
        _rig.RunUntil([&] { return respawn.RespawnCount() > placed && !respawn.Respawning(); }, 3.0f);
        _rig.Run(0.2f);
    }

    static std::string Ground(Kind kind) {
        return kind == Kind::Drop || kind == Kind::Random ? Content::DropSceneName(6.0f) : std::string("flat");
    }

    bool Provoke(CrashManager& crash) {
        if (_kind == Kind::Manual) {
            // The front pulled up far too hard: about the rear tyre's contact the bike turns nose up
            // to 62..72 degrees over a sixth of a second and stays there, only the rear wheel down.
            std::uniform_real_distribution<float> angle(62.0f, 72.0f);
            const float target = angle(_random);
            const Vec3 rear =
                _rig.bike->RearWheel->WheelCenter() - Vec3(0.0f, _rig.bike->RearWheel->Radius(), 0.0f);
            const Vec3 offset = _rig.root->transform.Position() - rear;
            const engine::Quat start = _rig.root->transform.Rotation();
            constexpr int kSteps = 8;
            for (int i = 1; i <= 2 * kSteps && !crash.IsRagdoll(); ++i) {
                const float share = static_cast<float>(std::min(i, kSteps)) / kSteps;
                const engine::Quat up = engine::Euler(-target * share, 0.0f, 0.0f);
                engine::RigidBody::State state = _rig.body->GetState();
                state.position = rear + up * offset;
                state.rotation = up * start;
                state.velocity = Vec3(0.0f);
                state.angularVelocity = Vec3(0.0f);
                _rig.body->SetState(state);
                _rig.Step();
            }
            return _rig.RunUntil([&] { return crash.IsRagdoll(); }, 20.0f);
        }
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        _rig.Pedal(_kind == Kind::Random ? 0.6f + 0.4f * std::abs(unit(_random)) : 1.0f);
        int step = 0;
        return _rig.RunUntil([&] {
            if (_kind == Kind::Random && ++step % 10 == 0) {
                _rig.Steer(0.5f * unit(_random));
                _rig.AirStick(unit(_random), unit(_random));
                _rig.JumpButton(unit(_random) > 0.6f);
            }
            return crash.IsRagdoll();
        }, 20.0f);
    }

    Kind _kind;
    std::mt19937 _random;
    float _fastest = 0.0f;  // this crash's
    float _widest = 0.0f;
    BikeRig _rig;
};

}  // namespace

int main(int argc, char** argv) {
    const int wanted = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    Totals totals;
    Course courses[] = {Course(Kind::Drop, 1), Course(Kind::Tree, 2), Course(Kind::Manual, 3), Course(Kind::Random, 4)};
    double startMb = 0.0;
    for (int i = 0; totals.crashes < wanted && i < 8 * wanted; ++i) {
        courses[i % 4].CrashOnce(totals);
        if (i == 3) startMb = ResidentMegabytes();
        if (totals.nonFinite > 0) break;
    }
    const double endMb = ResidentMegabytes();
    std::printf("crash soak: %d crashes (wheel load %d, limb contact %d, manual %d, stoppie %d), %d respawns, "
                "%d without one, %d non-finite (and %d random rides that rode the drop out); fastest limb %.2f m/s, widest joint gap %.4f m; resident "
                "memory %.1f MB after the first round, %.1f MB at the end\n",
                totals.crashes, totals.causes[1], totals.causes[2], totals.causes[3], totals.causes[4],
                totals.respawns, totals.stuck, totals.nonFinite, totals.missed, totals.fastestLimb, totals.widestGap, startMb,
                endMb);
    std::fflush(stdout);
    const bool ok = totals.crashes >= wanted && totals.stuck == 0 && totals.nonFinite == 0 &&
                    totals.respawns == totals.crashes && totals.fastestLimb <= 60.0f && totals.widestGap <= 0.03f &&
                    endMb - startMb <= 8.0;
    return ok ? 0 : 1;
}
