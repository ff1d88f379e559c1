/*
 * Checks the reading of a text model in growing steps: splitting a line into tokens, turning a
 * face line into triangles, reading a whole file, and drawing the result. The first steps compare
 * plain values, with small converters turning the reader's records into strings and arrays that a
 * failed case can print. The drawing steps compare what GL reports for a compiled list, then the
 * pixels of a rendered scene. Cases that read a file enter a fresh RunFolder first, because the
 * model's path is relative to the working directory. Standard output is captured around the read,
 * as the error message is part of the expected result.
 */
#include "assets/obj_reader.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "gl_test.h"
#include "run_folder.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

// "v/t/n v/t/n v/t/n", -1 for an absent index: readable when a case fails.
std::string describe(const ModelTriangle& triangle) {
    std::ostringstream out;
    for (int i = 0; i < 3; ++i) {
        const ModelCorner& c = triangle.corners[i];
        // The indices are printed as stored, counted from 0: "f 1/1/1 ..." shows as "0/0/0 ...".
        out << (i ? " " : "") << c.vertex << '/' << c.texCoord << '/' << c.normal;
    }
    return out.str();
}

// Keeps the order of the triangles, so a comparison also fails when the right triangles come in
// the wrong order.
std::vector<std::string> describe(const std::vector<ModelTriangle>& triangles) {
    std::vector<std::string> result;
    for (const ModelTriangle& t : triangles) result.push_back(describe(t));
    return result;
}

using Triple = std::array<float, 3>;
using Pair = std::array<float, 2>;

// Copies the points into std::array, which brings its own == and which GoogleTest can print. The
// comparison is exact, so the cases use numbers whose parsed floats equal the literals.
std::vector<Triple> triples(const std::vector<Point3>& points) {
    std::vector<Triple> result;
    for (const Point3& p : points) result.push_back({p.x, p.y, p.z});
    return result;
}

std::vector<Pair> pairs(const std::vector<TexCoord>& coords) {
    std::vector<Pair> result;
    for (const TexCoord& c : coords) result.push_back({c.u, c.v});
    return result;
}

std::string repeat(const std::string& piece, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += piece;
    return result;
}

// Puts a carriage return before each line feed. The input must have plain line feeds: an existing
// "\r\n" would become "\r\r\n".
std::string withCrLf(const std::string& text) {
    std::string result;
    // Both branches are std::string so that the conditional has one type.
    for (char c : text) result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
}

TEST(SplitTokens, SplitsAtRunsOfDelimiters) {
    struct SplitCase {
        std::string text;
        std::string delimiters;
        std::vector<std::string> tokens;
    };
    // The full stop is a delimiter too, which is why "1.3" on a face line counts as two corners, 1
    // and 3.
    const std::string face = " \t.\r\n";
    // A run of delimiters separates once. A run at the start leaves one empty token, while a run
    // at the end leaves none: "  a  b  " gives "", "a", "b". Empty text gives no tokens, and with
    // no delimiters the text stays whole.
    const SplitCase cases[] = {
        {"f 1 2", " ", {"f", "1", "2"}},
        {"  a  b  ", " ", {"", "a", "b"}},
        {"", " ", {}},
        {" ", " ", {""}},
        {"abc", " ", {"abc"}},
        {"a.b\tc\r\n", face, {"a", "b", "c"}},
        {"\r\n", face, {""}},
        {"a,,b,", ",", {"a", "b"}},
        {"a b", "", {"a b"}},
        {"f 1/2/3\t4//5 . 6", face, {"f", "1/2/3", "4//5", "6"}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(splitTokens(c.text, c.delimiters), c.tokens) << '"' << c.text << '"';
}

// Corners a, b, c, d become a b c and a c d, so n corners give n - 2 triangles, and fewer than
// three give none. The first token is skipped whatever it holds: "f1 2 3 4" still yields corners
// 2, 3 and 4.
TEST(FaceLine, BecomesAFanOfTriangles) {
    struct FaceCase {
        std::string line;
        std::vector<std::string> triangles;
    };
    const std::string plain = "0/-1/-1 1/-1/-1 2/-1/-1";
    // File indices count from 1 and are stored less one, so 0 becomes -1, the same as an absent
    // index, and -1 becomes -2. Numbers follow C's prefixes: 0x10 is 16, stored as 15, and 010 is
    // 8, stored as 7. If one corner lacks a texture coordinate or normal, the whole face goes
    // without: "1/1/1 2/2/2 3//3" keeps its normals but has -1 for each texture index. A fourth
    // field, as in 7/2/3/9, is ignored.
    const FaceCase cases[] = {
        {"f 1 2 3 4\n", {plain, "0/-1/-1 2/-1/-1 3/-1/-1"}},
        {"f 1 2 3 4 5\r\n", {plain, "0/-1/-1 2/-1/-1 3/-1/-1", "0/-1/-1 3/-1/-1 4/-1/-1"}},
        {"f 1/1/1 2/2/2 3/3/3\n", {"0/0/0 1/1/1 2/2/2"}},
        {"f 1/1 2 3/3\n", {plain}},
        {"f 1//1 2//2 3//3\n", {"0/-1/0 1/-1/1 2/-1/2"}},
        {"f 1/1/1 2/2/2 3//3\n", {"0/-1/0 1/-1/1 2/-1/2"}},
        {"f 7/2/3/9 1/1/1 2/2/2\n", {"6/1/2 0/0/0 1/1/1"}},
        {"f 1 2\n", {}},
        {"f\n", {}},
        {"f", {}},
        {"f\t1\t2\t3\n", {plain}},
        {"f   1    2  3   \n", {plain}},
        {"f 0x10 010 0 -1\n", {"15/-1/-1 7/-1/-1 -1/-1/-1", "15/-1/-1 -1/-1/-1 -2/-1/-1"}},
        {"f 1/0x2/010 2/2/8 3/2/0\n", {"0/1/-1 1/1/-1 2/1/-1"}},
        {"f +2 1.3 4\n", {"1/-1/-1 0/-1/-1 2/-1/-1", "1/-1/-1 2/-1/-1 3/-1/-1"}},
        {"f a b c\n", {"-1/-1/-1 -1/-1/-1 -1/-1/-1"}},
        {"f1 2 3 4\n", {"1/-1/-1 2/-1/-1 3/-1/-1"}},
    };
    for (const FaceCase& c : cases) {
        // A new vector for each case, because appendFaceTriangles adds to what is already there.
        std::vector<ModelTriangle> triangles;
        appendFaceTriangles(c.line, triangles);
        EXPECT_EQ(describe(triangles), c.triangles) << '"' << c.line << '"';
    }
}

// Reads complete files and compares what the model holds afterwards together with what was
// printed. Malformed input is part of the contract: lines are skipped or filled with zeros, and
// apart from the missing file no case prints a message.
TEST(ModelFile, IsReadLineByLine) {
    struct FileCase {
        const char* what;
        std::optional<std::string> contents;  // none: no file at all
        std::vector<Triple> vertices;
        std::vector<Triple> normals;
        std::vector<Pair> texCoords;
        // Only the number of triangles; their indices are covered by the face line test.
        size_t triangles;
        std::string output;
    };
    const std::string crlfText = withCrLf("v 1 2 3\nvt 0.5 1\nvn 0 1 0\nf 1/1/1 1/1/1 1/1/1\n");
    const char binaryBytes[] = "\x00\xff\xfe\x01\nv\x01\x02\nf\x00 1 2 3 4\nvn\xff 1 2 3\n\xff\xd8\xff\xe0 f 1 2 3";
    // The explicit length keeps the zero bytes inside the array, where a plain C string would end
    // at the first one. The 1 taken off is the literal's own terminator.
    const std::string binary(binaryBytes, sizeof binaryBytes - 1);
    // Follows a comment whose length is a multiple of 1023, so that "v 7 7 7" begins exactly where
    // a new piece of the long line would. It still belongs to the comment, and only the vertex on
    // the next line may appear.
    const std::string hiddenVertex = "v 7 7 7\nv 1 2 3\n";
    // The line's first character decides, so an indented "v" or "f" is ignored. Parsing stops at
    // the first bad number and leaves zeros: "v 1 x 3" gives 1, 0, 0. "vp" counts as a vertex
    // whose numbers do not parse, hence the second zero vertex beside the bare "v". Of a face line
    // the first 1023 characters count: "f" and 511 times " 1" fill them exactly and give 511 - 2 =
    // 509 triangles, and the line of 1201 characters gives the same 509.
    const FileCase cases[] = {
        {"missing file", std::nullopt, {}, {}, {}, 0, "Error opening file \"Models/ship01.obj\"\n"},
        {"empty file", "", {}, {}, {}, 0, ""},
        {"line kinds",
         "# v 9 9 9\no ship\ng hull\ns 1\nusemtl hull\n\n v 9 9 9\n\tf 1 2 3\nv 1 2 3 4\nvt 0.5 0.25 0.75\n"
         "vn 0 0 -1\nvp 0.5 0.5\nv\nf 1 2 3\n",
         {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
         {{0, 0, -1}},
         {{0.5f, 0.25f}},
         1,
         ""},
        {"numbers that do not parse",
         "v a b c\nv 1 x 3\nv 1 2\nvn q\nvt\nvt 0.5\n",
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
         {{0, 0, 0}},
         {{0, 0}, {0.5f, 0}},
         0,
         ""},
        {"binary garbage", binary, {{0, 0, 0}}, {{0, 0, 0}}, {}, 0, ""},
        {"truncated", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\nf 3 2", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}, {}, 1, ""},
        {"truncated in a number", "v 1 2 3\nf 1 1 1\nv 4 5", {{1, 2, 3}, {4, 5, 0}}, {}, {}, 1, ""},
        {"CRLF line ends", crlfText, {{1, 2, 3}}, {{0, 1, 0}}, {{0.5f, 1}}, 1, ""},
        {"last line without a line end", "v 1 2 3\nv 4 5 6", {{1, 2, 3}, {4, 5, 6}}, {}, {}, 0, ""},
        {"face line of 1023 characters", "f" + repeat(" 1", 511) + "\nv 1 2 3\n", {{1, 2, 3}}, {}, {}, 509, ""},
        {"face line of 1201 characters", "f" + repeat(" 1", 600) + "\nv 1 2 3\n", {{1, 2, 3}}, {}, {}, 509, ""},
        {"long line with a vertex where the buffer ends", "#" + std::string(3 * 1023 - 1, 'x') + hiddenVertex,
         {{1, 2, 3}}, {}, {}, 0, ""},
        {"long binary line with a vertex where the buffer ends",
         std::string("#\0", 2) + std::string(1023 - 2, 'x') + hiddenVertex, {{1, 2, 3}}, {}, {}, 0, ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunFolder folder;
        // Without contents nothing is written, and the fresh folder holds no model file.
        if (c.contents) folder.write(kModelFile, *c.contents);
        WorldObject model;
        // The capture spans just the read; GetCapturedStdout ends it and must run before the next
        // case starts another.
        testing::internal::CaptureStdout();
        model.readModelFile();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(triples(model.vertices), c.vertices);
        EXPECT_EQ(triples(model.normals), c.normals);
        EXPECT_EQ(pairs(model.texCoords), c.texCoords);
        EXPECT_EQ(model.triangles.size(), c.triangles);
    }
}

// What GL makes of a compiled list: every polygon with its window-space
// corners, lit colours and texture coordinates.
struct Feedback {
    // The raw feedback stream, trimmed to what GL wrote.
    std::vector<GLfloat> values;
    int polygons = 0;
};

// Draws the model's list in feedback mode, where GL returns the transformed and lit vertices as
// numbers and leaves the framebuffer alone. Two lists that draw the same thing under the same
// state give the same numbers.
Feedback feedbackOf(const WorldObject& model) {
    std::vector<GLfloat> buffer(1 << 16);
    // GL must have the buffer before feedback mode is entered; otherwise the switch is an error.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The box reaches 4 units each way, well beyond the corners at -1 and 1, so clipping does not
    // cut the polygons or add corners to them.
    glOrtho(-4, 4, -4, 4, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Corners that send no normal or texture coordinate inherit these.
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glCallList(model.modelList);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed. The latter becomes an empty result below, which then fails the polygon
    // count.
    GLint count = glRenderMode(GL_RENDER);

    Feedback result;
    result.values.assign(buffer.begin(), buffer.begin() + std::max(count, 0));
    // GL_3D_COLOR_TEXTURE sends x, y, z, four colour values and four texture coordinates per
    // corner, 11 in all.
    const size_t vertexSize = 3 + 4 + 4;
    // Walks the stream record by record: a token, a corner count, then the corners. A triangle
    // takes 2 + 3 * 11 = 35 values. Another kind of token has another length, so the walk stops
    // there.
    for (size_t i = 0; i < result.values.size();) {
        if (result.values[i] != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "feedback token " << result.values[i] << " is not a polygon";
            break;
        }
        size_t corners = static_cast<size_t>(result.values[i + 1]);
        i += 2 + corners * vertexSize;
        result.polygons += 1;
    }
    return result;
}

using ModelListTest = GlTest;

// Compares a model with a simpler file that should draw the same, so the expected feedback need
// not be written out by hand.
TEST_F(ModelListTest, CompilesLikeItsReference) {
    struct ListCase {
        const char* what;
        std::string model;
        std::string reference;
        int polygons;
    };
    const std::string vertices = "v -1 -1 0\nv 1 -1 0\nv 1 1 0.5\nv -1 1 0\n";
    const std::string extras = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nvn 0.6 0 0.8\n";
    // One face with four corners, so it accounts for two polygons.
    const std::string faces = "f 1/1/1 2/2/2 3/3/1 4/4/2\n";
    const std::string full = vertices + extras + faces;
    // Each of these faces has one index that names no entry. The whole face must vanish, even when
    // only its texture coordinate or normal is at fault.
    const std::string unresolvable =
        "f 1 2 9\n"            // too large
        "f 0 1 2\n"            // 0: no vertex
        "f 1 -3 2\n"           // negative
        "f -1 1 2\n"           // relative
        "f 1/9 2/1 3/1\n"      // texture coordinate too large
        "f 1//3 2//1 3//1\n";  // normal too large
    // In the last case the good faces stand before and after the bad ones, which shows that a
    // dropped face does not end the reading.
    const ListCase cases[] = {
        {"faces before vertices", faces + extras + vertices, full, 2},
        {"last line without a line end", vertices + extras + "f 1/1/1 2/2/2 3/3/1",
         vertices + extras + "f 1/1/1 2/2/2 3/3/1\n", 1},
        {"indices that name no entry", vertices + extras + "f 1/1/2 2/2/2 3/3/2\n" + unresolvable + "f 2 3 4\n",
         vertices + extras + "f 1/1/2 2/2/2 3/3/2\nf 2 3 4\n", 2},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunFolder folder;
        Camera camera;
        WorldObject model;
        WorldObject reference;
        folder.write(kModelFile, c.model);
        // Must run before the reference is written, since both models are read from the same path.
        model.initModel(0, 0, 0, &camera);
        folder.write(kModelFile, c.reference);
        reference.initModel(0, 0, 0, &camera);

        Feedback drawn = feedbackOf(model);
        Feedback expected = feedbackOf(reference);
        // The reference is counted as well; otherwise two empty lists would pass as equal.
        EXPECT_EQ(expected.polygons, c.polygons);
        EXPECT_EQ(drawn.polygons, c.polygons);
        EXPECT_EQ(drawn.values, expected.values);
    }
}

struct ModelObjectTest : GlTest {
    struct Projected {
        int x, y;
    };
    // Window pixel of a world point under the current matrices.
    static Projected project(double x, double y, double z) {
        // Reads the matrices in force at the moment of the call, so it has to be used while the
        // camera's view is still applied. The result counts from the lower left corner, as GL's
        // window coordinates do.
        GLdouble modelView[16], projection[16], winX, winY, winZ;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(x, y, z, modelView, projection, viewport, &winX, &winY, &winZ);
        return {static_cast<int>(winX), static_cast<int>(winY)};
    }
    // A grey may differ by up to 6 between neighbouring channels: 100, 104, 98 still passes.
    static bool neutral(const Pixel& p) { return std::abs(p.r - p.g) <= 6 && std::abs(p.g - p.b) <= 6; }
    static bool reddish(const Pixel& p) { return p.r > p.g + 40 && p.r > p.b + 40; }
};

// The object pass of a frame, seen from straight above the model.
TEST_F(ModelObjectTest, MissingFileDrawsOnlyItsShadow) {
    struct ShadowCase {
        const char* what;
        std::optional<std::string> file;
        std::string output;
        bool modelDrawn;
    };
    // A red square at height 1, facing up, well inside the shadow.
    const std::string square =
        "v -0.3 1 -0.3\nv 0.3 1 -0.3\nv 0.3 1 0.3\nv -0.3 1 0.3\nvn 0 1 0\nf 1//1 4//1 3//1 2//1\n";
    const ShadowCase cases[] = {
        {"missing file", std::nullopt, "Error opening file \"Models/ship01.obj\"\n", false},
        {"a square", square, "", true},
    };
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunFolder folder;
        if (c.file) folder.write(kModelFile, *c.file);
        Camera camera;
        camera.x = 0;
        camera.y = 20;
        camera.z = 0;
        camera.pitch = -89.8f;
        Scene scene(&camera);
        WorldObject* model = new WorldObject();
        testing::internal::CaptureStdout();
        model->initModel(0, 0.1f, 0, &camera);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        // Sets both colours to pure red, so the model stands out from the grey ground and shadow.
        for (int i = 0; i < 3; ++i) model->baseColor[i] = model->tintColor[i] = i == 0 ? 1.0f : 0.0f;
        scene.objects.push_back(model);

        clearTo(0, 0, 0);
        glPushMatrix();
        camera.applyView();
        glPolygonMode(GL_BACK, GL_LINE);
        scene.render();
        glPolygonMode(GL_BACK, GL_FILL);
        // The points are projected before glPopMatrix takes the camera's view away. Their height
        // of 0.1 is the one the model was placed at.
        Projected centre = project(0, 0.1, 0);
        Projected inShadow = project(1.3, 0.1, 0);  // seen past the square's edge
        Projected outside = project(6, 0.1, 0);
        glPopMatrix();

        Pixel ground = readPixel(outside.x, outside.y);
        Pixel shadow = readPixel(inShadow.x, inShadow.y);
        Pixel middle = readPixel(centre.x, centre.y);
        EXPECT_TRUE(neutral(shadow));
        EXPECT_LT(shadow.r, ground.r - 10);
        EXPECT_EQ(reddish(middle), c.modelDrawn);
        // The remaining checks hold only when no model covers the middle of the shadow.
        if (c.modelDrawn) continue;
        EXPECT_TRUE(neutral(middle));
        // The shadow deepens towards its centre, so the middle must be darker than the point at
        // 1.3.
        EXPECT_LT(middle.r, shadow.r);
        Region window = readRegion(0, 0, windowWidth(), windowHeight());
        int red = 0;
        // Each reddish pixel adds 1; a single one anywhere in the window fails the case.
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x) red += reddish(window.at(x, y));
        EXPECT_EQ(red, 0);
    }
}

}  // namespace
