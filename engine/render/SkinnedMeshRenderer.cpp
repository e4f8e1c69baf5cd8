/*
 * Registers skinned renderers with the Renderer service while they are enabled, and holds the
 * Renderer method that draws them. DrawSkinned walks that list once per call, picks the skinned
 * variant for the pass, then sends the model and bone matrices before drawing.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void SkinnedMeshRenderer::OnEnable() {
    // Without a Renderer service, enabling and disabling do nothing.
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Add(this);
}

void SkinnedMeshRenderer::OnDisable() {
    if (auto* r = GetRuntime().FindService<Renderer>()) r->Remove(this);
}

// Skinned meshes are few (the rider) and move their vertices anywhere within reach of their bones,
// so they are not culled against their bind-pose bounds.
void Renderer::DrawSkinned(bool shadowPass, bool transparent) {
    for (SkinnedMeshRenderer* s : _skinned) {
        if (!s->mesh || !s->material || !s->bones || s->boneCount <= 0) continue;
        if (shadowPass && (!s->castShadows || !s->material->castShadows)) continue;
        // The transparent flag counts only outside the shadow pass, where each mesh is drawn by
        // the call whose flag matches its queue.
        if (!shadowPass && (s->material->queue >= RenderQueue::Transparent) != transparent) continue;
        const std::string& shaderName = s->material->Name();
        std::shared_ptr<Shader> program = GetShader(shadowPass ? "ShadowCaster" : shaderName, {"SKINNED"});
        if (shadowPass) {
            program->Use();
        } else {
            s->material->Apply(_globals, kFirstMaterialTextureUnit, program.get());
        }
        program->SetMat4("_Model", s->GetTransform().LocalToWorldMatrix());
        // The array is addressed by its first element; bones past kMaxSkinBones are not sent.
        program->SetMat4Array("_Bones[0]", s->bones, std::min(s->boneCount, kMaxSkinBones));
        DrawMesh(*s->mesh);
    }
}

}  // namespace engine
