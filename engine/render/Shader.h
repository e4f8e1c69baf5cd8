#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// One linked GLSL program. Sources are written once for both desktop GL 3.3 core and GL ES 3.00:
// they carry no #version line, and Compile puts the target's version line, the ES precision
// defaults and the variant's #defines in front. So the sources may only use what both dialects
// share (explicit attribute and output locations, uniform blocks, texture(), no implicit
// int-to-float conversions, no layout(binding=...)).
class Shader {
public:
    // Throws Error naming the shader and the compiler's log when a stage does not compile or link.
    Shader(std::string name, const std::string& vertexSource, const std::string& fragmentSource,
           const std::vector<std::string>& defines = {});
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // The version line every shader is compiled with; set once when the context is known.
    static void SetVersionLine(std::string line) { s_versionLine = std::move(line); }
    static const std::string& VersionLine() { return s_versionLine; }
    static bool IsGles() { return s_versionLine.find(" es") != std::string::npos; }
    // The full text one stage is compiled from (exposed for tests).
    static std::string Preamble(const std::vector<std::string>& defines);

    // Compiles the program again from new sources or defines, keeping this object (and every
    // material that holds it); on an error the old program stays and the Error is thrown.
    void Rebuild(const std::string& vertexSource, const std::string& fragmentSource,
                 const std::vector<std::string>& defines);

    const std::string& Name() const { return _name; }
    unsigned Program() const { return _program; }
    void Use() const;

    // -1 when the program has no active uniform of that name (compiled out, or never declared).
    int Location(const std::string& uniform) const;
    bool Has(const std::string& uniform) const { return Location(uniform) >= 0; }
    void SetFloat(const std::string& name, float v) const;
    void SetInt(const std::string& name, int v) const;
    void SetVec4(const std::string& name, const Vec4& v) const;
    void SetVec3(const std::string& name, const Vec3& v) const;
    void SetMat4(const std::string& name, const Mat4& m) const;
    void SetMat4Array(const std::string& name, const Mat4* m, int count) const;

    // The uniform block binding point of the per-frame values.
    static constexpr unsigned kFrameBlockBinding = 0;

private:
    std::string _name;
    unsigned _program = 0;
    mutable std::unordered_map<std::string, int> _locations;
    static inline std::string s_versionLine = "#version 330 core";
};

}  // namespace engine
