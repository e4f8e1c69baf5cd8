#pragma once

namespace Scripts::Replay {

// A fingerprint of the simulation this build runs: a hash, taken at build time, of every source
// and data file that decides how input becomes riding (the engine's core, scene, physics, vehicle,
// animation and input; the game's components; the bike and the park; the input definition and the
// animators). Two builds with the same fingerprint ride a recording the same, bit for bit.
const char* SimulationId();

}  // namespace Scripts::Replay
