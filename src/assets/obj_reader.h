// The OBJ reader: the subset of Wavefront OBJ the model object reads (v, vt,
// vn and f lines), its tokenizer and corner parser. The reading and compiling
// operations themselves are members of WorldObject.
#pragma once

#include <string>
#include <vector>

#include "scene/world_object.h"

extern const char* const kModelFile;  // "Models/ship01.obj", relative to the run folder

// Splits at any character of delimiters; runs of delimiters count as one. A
// text that starts with a delimiter yields one empty token first.
std::vector<std::string> splitTokens(const std::string& text, const std::string& delimiters);

// One face corner such as "7", "7/2", "7//3" or "7/2/3", stored from 0.
ModelCorner parseCorner(const std::string& token);

// The triangles of one "f" line, a fan around its first corner.
void appendFaceTriangles(const std::string& line, std::vector<ModelTriangle>& triangles);

// True when every index the compiled list would read names an existing entry.
bool triangleResolves(const ModelTriangle& triangle, size_t vertexCount, size_t texCoordCount,
                      size_t normalCount);
