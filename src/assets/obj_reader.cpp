#include "assets/obj_reader.h"

#include <GL/gl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "assets/regular_file.h"

const char* const kModelFile = "Models/ship01.obj";

namespace {

const int kLineBuffer = 1024;  // a line of up to 1023 characters is read whole
const char* const kFaceDelimiters = " \t.\r\n";

// "%i" semantics (sign, then decimal, 0x hex or 0 octal), stored counting from
// 0; an empty or unparsable field, or 0, is absent (-1).
int32_t parseIndex(const std::string& field) {
    const char* text = field.c_str();
    char* end = nullptr;
    long value = std::strtol(text, &end, 0);
    if (end == text) return -1;
    if (value > INT_MAX) value = INT_MAX;
    if (value <= INT_MIN) value = INT_MIN + 1;
    return static_cast<int32_t>(value - 1);
}

// Skips what is left of a line that did not fit into the buffer, so a long
// line is consumed to its end and never read as further lines.
void skipRestOfLine(std::FILE* file) {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
}

bool inRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// An optional index is read only when present and its list is not empty.
bool optionalResolves(int32_t index, size_t count) {
    if (index == -1 || count == 0) return true;
    return inRange(index, count);
}

}  // namespace

std::vector<std::string> splitTokens(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> tokens;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        if (delimiters.find(text[i]) == std::string::npos) {
            current += text[i++];
            continue;
        }
        tokens.push_back(current);
        current.clear();
        while (i < text.size() && delimiters.find(text[i]) != std::string::npos) ++i;
    }
    if (!current.empty()) tokens.push_back(current);
    return tokens;
}

ModelCorner parseCorner(const std::string& token) {
    ModelCorner corner;
    int32_t* fields[3] = {&corner.vertex, &corner.texCoord, &corner.normal};
    size_t start = 0;
    for (int piece = 0; piece < 3; ++piece) {
        size_t slash = token.find('/', start);
        std::string field = token.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        *fields[piece] = parseIndex(field);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return corner;
}

namespace {

// Texture coordinates and normals count only when all three corners have them.
ModelTriangle makeTriangle(const ModelCorner& a, const ModelCorner& b, const ModelCorner& c) {
    ModelTriangle triangle;
    const ModelCorner* corners[3] = {&a, &b, &c};
    bool allTexCoords = a.texCoord != -1 && b.texCoord != -1 && c.texCoord != -1;
    bool allNormals = a.normal != -1 && b.normal != -1 && c.normal != -1;
    for (int i = 0; i < 3; ++i) {
        triangle.corners[i].vertex = corners[i]->vertex;
        triangle.corners[i].texCoord = allTexCoords ? corners[i]->texCoord : -1;
        triangle.corners[i].normal = allNormals ? corners[i]->normal : -1;
    }
    return triangle;
}

}  // namespace

void appendFaceTriangles(const std::string& line, std::vector<ModelTriangle>& triangles) {
    std::vector<std::string> tokens = splitTokens(line, kFaceDelimiters);
    if (tokens.size() < 4) return;
    ModelCorner first = parseCorner(tokens[1]);
    ModelCorner previous = parseCorner(tokens[2]);
    for (size_t k = 3; k < tokens.size(); ++k) {
        ModelCorner next = parseCorner(tokens[k]);
        triangles.push_back(makeTriangle(first, previous, next));
        previous = next;
    }
}

bool triangleResolves(const ModelTriangle& triangle, size_t vertexCount, size_t texCoordCount,
                      size_t normalCount) {
    for (const ModelCorner& corner : triangle.corners) {
        if (!inRange(corner.vertex, vertexCount)) return false;
        if (!optionalResolves(corner.texCoord, texCoordCount)) return false;
        if (!optionalResolves(corner.normal, normalCount)) return false;
    }
    return true;
}

void WorldObject::readModelFile() {
    std::FILE* file = openRegularFile(kModelFile);
    if (!file) {
        std::printf("Error opening file \"%s\"\n", kModelFile);
        std::fflush(stdout);
        return;
    }
    readModelStream(file);
    std::fclose(file);
}

// Components that do not parse stay 0; numbers past the pattern are ignored.
void WorldObject::readModelStream(std::FILE* file) {
    char line[kLineBuffer];
    // fgets puts its terminator in the last cell only when it filled the
    // buffer; unlike strlen, this also holds for lines with NUL bytes.
    line[sizeof line - 1] = 'x';
    while (std::fgets(line, sizeof line, file)) {
        bool cut = line[sizeof line - 1] == '\0' && line[sizeof line - 2] != '\n';
        if (line[0] == 'f') {
            appendFaceTriangles(line, triangles);
        } else if (line[0] == 'v' && line[1] == 'n') {
            Point3 normal = {0, 0, 0};
            std::sscanf(line, "vn %f %f %f", &normal.x, &normal.y, &normal.z);
            normals.push_back(normal);
        } else if (line[0] == 'v' && line[1] == 't') {
            TexCoord coord = {0, 0};
            std::sscanf(line, "vt %f %f", &coord.u, &coord.v);
            texCoords.push_back(coord);
        } else if (line[0] == 'v' && line[1] != '\0') {
            Point3 vertex = {0, 0, 0};
            std::sscanf(line, "v %f %f %f", &vertex.x, &vertex.y, &vertex.z);
            vertices.push_back(vertex);
        }
        if (cut) skipRestOfLine(file);
        line[sizeof line - 1] = 'x';
    }
}

// Indices are resolved only here, after the whole file, so faces may come
// before the entries they name. A triangle naming an entry that does not
// exist is left out rather than read past its list.
void WorldObject::buildModelList() const {
    glNewList(modelList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const ModelTriangle& triangle : triangles) {
        if (!triangleResolves(triangle, vertices.size(), texCoords.size(), normals.size())) continue;
        for (const ModelCorner& corner : triangle.corners) {
            if (!normals.empty() && corner.normal >= 0) {
                const Point3& n = normals[corner.normal];
                glNormal3f(n.x, n.y, n.z);
            }
            if (!texCoords.empty() && corner.texCoord >= 0) {
                const TexCoord& t = texCoords[corner.texCoord];
                glTexCoord2f(t.u, t.v);
            }
            const Point3& v = vertices[corner.vertex];
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
    glEndList();
}
