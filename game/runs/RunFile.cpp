/*
 * Turns a finished run into bytes and back, and moves those bytes to and from disk. Encode writes
 * the fields one after another and closes with a checksum; Decode tests the checksum, then reads
 * the fields in the same order, holding counts to their limits before any storage is sized by
 * them. Save puts Encode's bytes on disk through a temporary file, and Load hands Decode what a
 * size-limited read returns. A change of layout has to be made in Encode and Decode together, with
 * a new kVersion so that files in the old layout are refused.
 */
#include "game/runs/RunFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/DataFile.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace Scripts::Runs {

namespace {

constexpr char kMagic[8] = {'L', 'M', 'L', 'N', 'R', 'U', 'N', '\0'};

class Writer {
public:
    std::vector<uint8_t> bytes;
    // Little-endian whatever the machine's order.
    template <class T>
    void Unsigned(T v) {
        // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
        for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U32(uint32_t v) { Unsigned(v); }
    void U64(uint64_t v) { Unsigned(v); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Pose(const RigidPose& p) {
        for (float f : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
            F32(f);
    }
};

class Reader {
public:
    Reader(std::string_view bytes, std::string_view source) : _bytes(bytes), _source(source) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw engine::DataError(engine::Format("{0}: {1}", _source, what));
    }
    void Need(size_t n, const char* what) const {
        // Subtracting keeps a huge n from wrapping the sum _at + n. It relies on _at never passing
        // the end, which holds because the reads call Need before they move it.
        if (_bytes.size() - _at < n) Fail(engine::Format("cut short in {0}", what));
    }
    template <class T>
    T Unsigned(const char* what) {
        Need(sizeof(T), what);
        T v = 0;
        // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would
        // otherwise widen with its sign and set all the higher bits.
        for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<uint8_t>(_bytes[_at + i])) << (8 * i);
        _at += sizeof(T);
        return v;
    }
    uint32_t U32(const char* what) { return Unsigned<uint32_t>(what); }
    uint64_t U64(const char* what) { return Unsigned<uint64_t>(what); }
    float F32(const char* what) {
        const float v = std::bit_cast<float>(U32(what));
        if (!std::isfinite(v)) Fail(engine::Format("{0}: a number is not finite", what));
        return v;
    }
    // Unlike F32 this lets NaN through. Decode reads just the physics step with it and compares
    // that with the caller's, and NaN is unequal to everything, so it is refused there.
    double F64(const char* what) { return std::bit_cast<double>(U64(what)); }
    RigidPose Pose(const char* what) {
        // One read a statement: the order of a call's arguments is not the order they are read in.
        RigidPose p;
        p.position.x = F32(what);
        p.position.y = F32(what);
        p.position.z = F32(what);
        const float x = F32(what);
        const float y = F32(what);
        const float z = F32(what);
        const float w = F32(what);
        p.rotation = engine::MakeQuat(x, y, z, w);
        const float length = std::sqrt(x * x + y * y + z * z + w * w);
        // The tolerance of 0.001 leaves room for float rounding. Components so large that their
        // squares overflow give an infinite length and fail as well.
        if (std::fabs(length - 1.0f) > 1e-3f) Fail(engine::Format("{0}: a rotation is not a unit quaternion", what));
        return p;
    }
    std::string_view Bytes(size_t n, const char* what) {
        Need(n, what);
        std::string_view v = _bytes.substr(_at, n);
        _at += n;
        return v;
    }
    size_t At() const { return _at; }
    size_t Left() const { return _bytes.size() - _at; }

private:
    std::string_view _bytes;
    std::string_view _source;
    size_t _at = 0;
};

}  // namespace

// FNV-1a over the bytes before the checksum: catches a torn or edited file.
uint64_t RunFile::Checksum(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// A running sum: segments of 500, 700 and 300 steps put the gates at 500, 1200 and 1500.
std::vector<int64_t> RunRecord::GateSteps() const {
    std::vector<int64_t> out;
    int64_t sum = 0;
    for (int64_t s : segmentSteps) out.push_back(sum += s);
    return out;
}

std::vector<uint8_t> RunFile::Encode(const RunRecord& run) {
    Writer w;
    w.bytes.insert(w.bytes.end(), std::begin(kMagic), std::end(kMagic));
    w.U32(kVersion);
    w.U32(static_cast<uint32_t>(run.course.size()));
    w.bytes.insert(w.bytes.end(), run.course.begin(), run.course.end());
    w.F64(run.fixedStep);
    w.U64(static_cast<uint64_t>(run.totalSteps));
    w.U32(static_cast<uint32_t>(run.segmentSteps.size()));
    for (int64_t s : run.segmentSteps) w.U64(static_cast<uint64_t>(s));
    w.U32(static_cast<uint32_t>(run.track.PartCount()));
    w.U32(static_cast<uint32_t>(PoseTrack::kBodyEvery));
    w.U64(run.track.Size());
    for (const std::vector<RigidPose>& block : run.track.BikePoses().Blocks())
        for (const RigidPose& p : block) w.Pose(p);
    // No count is written for these floats; Decode works it out from the number of poses and of
    // parts, so the track must hold every body sample due when it is encoded.
    for (const std::vector<float>& block : run.track.BodyData().Blocks())
        for (float f : block) w.F32(f);
    // Has to stay the last thing written: Decode takes the final eight bytes as the checksum of
    // everything before them.
    w.U64(Checksum(w.bytes.data(), w.bytes.size()));
    // The move is needed because a member of a local object is not moved by itself on return;
    // without it the whole buffer would be copied.
    return std::move(w.bytes);
}

RunRecord RunFile::Decode(std::string_view bytes, std::string_view source, std::string_view course, double fixedStep) {
    Reader r(bytes, source);
    // The length is tested first: with at least 16 bytes, memcmp has its eight to read and
    // bytes.size() - 8 below cannot wrap.
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        r.Fail("not a run file");
    }
    // The checksum first: a torn write or an edit is named as such, not as whatever field it hit.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= static_cast<uint64_t>(data[bytes.size() - 8 + i]) << (8 * i);
    if (stored != Checksum(data, bytes.size() - 8)) r.Fail("damaged (the checksum does not match)");
    bytes.remove_suffix(8);
    // A second reader over the shortened view, because the first still spans the checksum and
    // would count it among the bytes left after the poses.
    Reader in(bytes, source);
    in.Bytes(sizeof kMagic, "the header");

    RunRecord run;
    const uint32_t version = in.U32("the version");
    if (version != kVersion) in.Fail(engine::Format("version {0}, this build reads {1}", version, kVersion));
    const uint32_t nameLength = in.U32("the course name");
    if (nameLength > 64) in.Fail("the course name is longer than 64 bytes");
    run.course = std::string(in.Bytes(nameLength, "the course name"));
    if (run.course != course) in.Fail(engine::Format("a run of '{0}', not of '{1}'", run.course, course));
    run.fixedStep = in.F64("the physics step");
    // An exact comparison works here because the double's bits are stored unchanged. Step counts
    // from two different step lengths could not be compared as times.
    if (run.fixedStep != fixedStep) {
        in.Fail(engine::Format("timed in steps of {0} s, this ride steps {1} s", run.fixedStep, fixedStep));
    }
    run.totalSteps = static_cast<int64_t>(in.U64("the run time"));
    // A stored value with its top bit set turns negative in the cast and is refused here. The
    // upper bound keeps the pose count, and the sizes worked out from it, small.
    if (run.totalSteps <= 0 || run.totalSteps > kMaxSteps) {
        in.Fail(engine::Format("the run time of {0} steps is outside 1 .. {1}", run.totalSteps, kMaxSteps));
    }
    const uint32_t segments = in.U32("the splits");
    if (segments == 0 || segments > static_cast<uint32_t>(kMaxSegments)) {
        in.Fail(engine::Format("{0} splits, expected 1 .. {1}", segments, kMaxSegments));
    }
    int64_t sum = 0;
    for (uint32_t i = 0; i < segments; ++i) {
        const int64_t s = static_cast<int64_t>(in.U64("the splits"));
        // Bounding each split also bounds the sum: 16 splits of 18000 steps come to 288000, far
        // from overflowing.
        if (s <= 0 || s > kMaxSteps) in.Fail(engine::Format("split {0} of {1} steps is outside 1 .. {2}", i + 1, s, kMaxSteps));
        run.segmentSteps.push_back(s);
        sum += s;
    }
    if (sum != run.totalSteps) in.Fail(engine::Format("the splits add up to {0} steps, the run time is {1}", sum, run.totalSteps));
    const uint32_t parts = in.U32("the part count");
    if (parts > static_cast<uint32_t>(kMaxParts)) in.Fail(engine::Format("{0} parts, at most {1}", parts, kMaxParts));
    const uint32_t every = in.U32("the body rate");
    if (every != static_cast<uint32_t>(PoseTrack::kBodyEvery)) in.Fail(engine::Format("body poses every {0} steps, expected {1}", every, PoseTrack::kBodyEvery));
    const uint64_t steps = in.U64("the pose count");
    // A run of 1000 steps has 1001 poses, as the moment of the start is stored as step 0.
    if (steps != static_cast<uint64_t>(run.totalSteps) + 1) {
        in.Fail(engine::Format("{0} poses for a run of {1} steps", steps, run.totalSteps));
    }
    PoseTrack track(static_cast<int>(parts));
    const size_t bodyFloats = PoseTrack::BodySamplesFor(steps) * track.BodySampleFloats();
    // A pose is 7 floats of 4 bytes, 28 in all. A run of 4 steps has 5 roots, 140 bytes, and 3
    // body samples. Testing the exact length before the vectors are made means nothing is
    // allocated for poses that are not there.
    if (in.Left() != steps * 28 + bodyFloats * 4) in.Fail("the poses are cut short or followed by other bytes");
    std::vector<RigidPose> bike(steps);
    for (RigidPose& p : bike) p = in.Pose("the bike's poses");
    std::vector<float> body(bodyFloats);
    for (float& f : body) f = in.F32("the body poses");
    track.Assign(bike, body);
    run.track = std::move(track);
    return run;
}

void RunFile::Save(const std::filesystem::path& file, const RunRecord& run) {
    const std::vector<uint8_t> bytes = Encode(run);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing writes out what is still buffered, so a disk that fills up only then is caught
        // by the test below. It also releases the file, which some systems require before a rename
        // or removal.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            throw engine::DataError(engine::Format("{0}: the run could not be written", file.string()));
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        throw engine::DataError(engine::Format("{0}: the run could not be stored ({1})", file.string(), ec.message()));
    }
}

RunRecord RunFile::Load(const std::filesystem::path& file, std::string_view course, double fixedStep) {
    // The largest run: every step's root, every body sample with the most parts, and the header.
    constexpr size_t kMaxBytes = static_cast<size_t>(kMaxSteps + 1) * 28 +
                                 static_cast<size_t>(kMaxSteps / PoseTrack::kBodyEvery + 1) *
                                     static_cast<size_t>(kMaxParts + 1 + engine::kHumanBoneCount) * 28 + 4096;
    // The limit above allows 18001 roots and 9001 body samples. The 4096 bytes on top cover the
    // rest, which at Decode's limits is no more than 252 bytes.
    const std::string name = file.string();
    const std::string bytes = engine::ReadDataFile(file, name, "the best run", kMaxBytes);
    return Decode(bytes, name, course, fixedStep);
}

}  // namespace Scripts::Runs
