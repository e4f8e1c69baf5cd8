// Writes every synthesized clip of the ride as a WAV file, for listening to them and looking at
// their spectrograms: `loamline-clips OUTPUT_FOLDER`.

#include <cstdio>
#include <filesystem>

#include "content/audio/GameClips.h"
#include "engine/core/Errors.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: loamline-clips OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "loamline-clips: cannot create '%s': %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    try {
        for (const auto& [name, clip] : Content::Audio::GameClips::Shared()->All())
            engine::SaveWav(folder / name, clip->samples.data(), static_cast<size_t>(clip->Frames()), clip->channels,
                            clip->sampleRate);
    } catch (const engine::Error& e) {
        std::fprintf(stderr, "loamline-clips: %s\n", e.what());
        return 1;
    }
    return 0;
}
