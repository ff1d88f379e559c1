// Feeds arbitrary bytes to the OBJ reader as a model file and to the face-line
// tokenizer; walks every triangle the way the list compiler does, without GL.
#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/obj_reader.h"
#include "scene/world_object.h"

namespace {

// Every index a resolving triangle names must exist; at() throws otherwise,
// and an escaping exception ends the run as a crash.
void walkLikeTheCompiler(const WorldObject& model) {
    for (const ModelTriangle& triangle : model.triangles) {
        if (!triangleResolves(triangle, model.vertices.size(), model.texCoords.size(), model.normals.size()))
            continue;
        for (const ModelCorner& corner : triangle.corners) {
            if (!model.normals.empty() && corner.normal >= 0) (void)model.normals.at(corner.normal);
            if (!model.texCoords.empty() && corner.texCoord >= 0) (void)model.texCoords.at(corner.texCoord);
            (void)model.vertices.at(corner.vertex);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    splitTokens(text, " \t.\r\n");
    if (size > 0) splitTokens(text.substr(1), text.substr(0, 1));

    std::FILE* file = fmemopen(text.data(), size, "r");
    if (!file) return 0;
    WorldObject model;  // default-constructed: no display lists, no GL
    model.readModelStream(file);
    std::fclose(file);
    walkLikeTheCompiler(model);
    return 0;
}
