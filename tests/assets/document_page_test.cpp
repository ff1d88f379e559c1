// Pages for files that are not pictures, through the real decode dispatch: text files as
// printed pages in their own encoding, a binary file named .txt and an office file as cards
// with the shared MIME database's words, a folder's card.
#include "assets/document_page.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "assets/card.h"
#include "assets/mime_kind.h"
#include "assets/text_page.h"
#include "assets/texture_loader.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory for one test. The paths that write() returns hold only while the object lives,
// because its destructor removes the whole tree.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-pages-XXXXXX").string();
        // mkdtemp overwrites the six X's in the string's own buffer, so the pattern has to be a
        // writable string, and it holds the real name only after this call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the test program.
        fs::remove_all(path, ignored);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        files::writeFile(path + "/" + name, bytes);
        return path + "/" + name;
    }
};

// Appends the low bytes of value, lowest first, as zip headers store numbers: little(out, 10, 2)
// adds 0A 00. Higher bytes that do not fit are dropped.
void little(std::string& out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// A stored zip of one entry, as an OpenDocument file starts: its "mimetype" first.
std::string tinyOdt() {
    const std::string name = "mimetype", body = "application/vnd.oasis.opendocument.text";
    const unsigned crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    std::string zip = "PK\x03\x04";
    little(zip, 10, 2), little(zip, 0, 2), little(zip, 0, 2), little(zip, 0, 2), little(zip, 0, 2);
    // The entry is stored without compression, so its packed and unpacked sizes are the same 39
    // bytes. The header takes 30 bytes and the name 8, which puts the type's text at byte 38.
    little(zip, crc, 4), little(zip, unsigned(body.size()), 4), little(zip, unsigned(body.size()), 4);
    little(zip, unsigned(name.size()), 2), little(zip, 0, 2);
    zip += name + body;
    // Taken before the directory's signature is added, since the end record needs the directory's
    // offset: 30 + 8 + 39 = 77.
    const unsigned central = unsigned(zip.size());
    zip += "PK\x01\x02";
    little(zip, 20, 2), little(zip, 10, 2), little(zip, 0, 2), little(zip, 0, 2), little(zip, 0, 2), little(zip, 0, 2);
    little(zip, crc, 4), little(zip, unsigned(body.size()), 4), little(zip, unsigned(body.size()), 4);
    little(zip, unsigned(name.size()), 2), little(zip, 0, 2), little(zip, 0, 2), little(zip, 0, 2), little(zip, 0, 2);
    little(zip, 0, 4), little(zip, 0, 4);
    zip += name;
    // 46 fixed bytes and the 8 of the name make 54. With the 22-byte end record the file is 77 +
    // 54 + 22 = 153 bytes, the size its card is expected to show.
    const unsigned centralSize = unsigned(zip.size()) - central;
    zip += "PK\x05\x06";
    little(zip, 0, 2), little(zip, 0, 2), little(zip, 1, 2), little(zip, 1, 2);
    little(zip, centralSize, 4), little(zip, central, 4), little(zip, 0, 2);
    return zip;
}

std::string describe(const char* type) {
    gchar* text = g_content_type_get_description(type);
    // GLib hands over a string the caller must free, so it is copied before g_free.
    std::string description = text;
    g_free(text);
    return description;
}

// Dark pixels per row of the page's top level.
std::vector<int> inkRows(const MipmapLevel& level) {
    std::vector<int> rows(level.height, 0);
    // Rows are packed without padding, three bytes a texel. Only the first channel is compared,
    // and each texel below 128 adds one to its row.
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x) rows[y] += level.texels[(std::size_t(y) * level.width + x) * 3] < 128;
    return rows;
}

}  // namespace

TEST(TextPage, LinesAreTheFilesCharactersInItsOwnEncodingTabbedAndWrapped) {
    struct LinesCase {
        const char* what;
        std::string bytes;
        std::vector<std::u32string> lines;
    };
    const std::u32string eighty(80, U'x');
    // A tab fills up to the next multiple of eight: after "a" it adds 7 spaces, after "12345678" a
    // full 8. CRLF and a lone CR each end one line, and a final newline leaves an empty last line.
    // Literals are split after some hex escapes because a following letter such as "a" would be
    // read as another hex digit.
    const LinesCase cases[] = {
        {"UTF-8", "caf\xc3\xa9 cr\xc3\xa8me\n\xe6\x97\xa5\xe6\x9c\xac", {U"café crème", U"日本"}},
        {"Latin-1", "caf\xe9 cr\xe8me\n", {U"café crème", U""}},
        {"a byte order mark and CRLF", "\xef\xbb\xbf" "a\r\nb\rc", {U"a", U"b", U"c"}},
        {"tabs to every eighth column", "a\tb\n\tc\n12345678\td", {U"a       b", U"        c", U"12345678        d"}},
        {"long lines wrapped", std::string(200, 'x'), {eighty, eighty, std::u32string(40, U'x')}},
        {"wide characters take two columns", std::string(41 * 3, ' '), {}},
        {"control characters shown", "a\x01" "b", {U"a\uFFFDb"}},
    };
    for (const LinesCase& c : cases) {
        if (c.lines.empty()) continue;
        EXPECT_EQ(pageLines(c.bytes), c.lines) << c.what;
    }
    std::string wide;
    // 41 characters need 82 columns, two more than a line has, so 40 stay on the first line and
    // one wraps.
    for (int i = 0; i < 41; ++i) wide += "\xe6\x97\xa5";  // 日, two columns each
    const std::vector<std::u32string> wrapped = pageLines(wide);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[0].size(), 40u);
    // Only the first 64 KiB are read: a character cut off at their end leaves the file UTF-8.
    std::string cut;
    while (cut.size() < 64 * 1024) cut += "\xc3\xa9\n";
    // 65536 is 3 x 21845 + 1, so the cut falls after the first byte of a two-byte character. Read
    // as Latin-1, the first line would come out as two characters instead of one.
    cut.resize(64 * 1024);
    ASSERT_EQ(cut.back(), '\xc3');
    EXPECT_EQ(pageLines(cut).front(), U"é");
    std::string many;
    for (int i = 0; i < 100; ++i) many += "line\n";
    EXPECT_EQ(pageLines(many).size(), std::size_t(kPageLines)) << "only the first lines make the page";
}

TEST(DocumentPage, TextFilesArePrintedPagesInTheirOwnEncoding) {
    Folder folder;
    const std::string utf8 = folder.write("notes.txt", "Caf\xc3\xa9 cr\xc3\xa8me\nsecond line\n");
    const std::string latin1 = folder.write("latin.txt", "Caf\xe9 cr\xe8me\nsecond line\n");
    const std::string source = folder.write("main.c", "int main(void) {\n\treturn 0;\n}\n");
    const std::string markdown = folder.write("read.md", "# Title\n\nSome *text*.\n");
    for (const std::string& path : {utf8, latin1, source, markdown}) EXPECT_TRUE(mimeKindOf(path.c_str()).text) << path;

    const DecodedTexture page = decodeTextureChain(utf8.c_str(), 512, JpegDecoding::Reduced);
    ASSERT_TRUE(page.decoded);
    EXPECT_EQ(page.image.width, kPageWidth);
    EXPECT_EQ(page.image.height, kPageHeight);
    const MipmapLevel& top = page.chain.levels.front();
    EXPECT_EQ(top.width * 2, top.height) << "portrait, at GLU's powers of two";
    // Ink in the first two lines' rows, below the top margin, and none further down the page.
    const std::vector<int> rows = inkRows(top);
    // kPageWidth cancels out, leaving 7 % of 1448 scaled from the page's height to the texture's
    // rows. The check below asks for only half of it.
    const int margin = int(top.height * 0.07 * kPageWidth / kPageHeight * 1448.0 / kPageWidth);
    // On a blank page firstInk stays -1 and fails the margin check, so the upper bound on lastInk
    // cannot pass unnoticed for lack of ink.
    int firstInk = -1, lastInk = -1;
    for (int y = 0; y < top.height; ++y)
        if (rows[y] > 0) lastInk = y, firstInk = firstInk < 0 ? y : firstInk;
    EXPECT_GE(firstInk, margin / 2);
    EXPECT_LT(lastInk, top.height / 8) << "two lines of sixty";

    // The Latin-1 file is the same page, letter for letter.
    const DecodedTexture same = decodeTextureChain(latin1.c_str(), 512, JpegDecoding::Reduced);
    ASSERT_TRUE(same.decoded);
    // The two files have different names, so equal texels also show that no file name is printed
    // on the page.
    EXPECT_EQ(same.chain.levels.front().texels, top.texels);
    // And the full page close up is the same text, four times as large.
    const DecodedTexture full = decodeTextureChain(utf8.c_str(), 2048, JpegDecoding::Reduced);
    ASSERT_TRUE(full.decoded);
    EXPECT_EQ(full.chain.levels.front().height, 2048);
}

TEST(DocumentPage, FilesNoDecoderDrawsAreCardsWithNameKindAndSize) {
    Folder folder;
    std::string program(3000, '\0');
    // Four bytes replace four, so the size stays 3000. The name says text while the content does
    // not, and the content has to win.
    program.replace(0, 4, "\x7f" "ELF");
    std::string numbers(12345, '\0');
    // Runs 0, 7, 14 up to 245, then 1, 8 and so on, repeating after 251 bytes.
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = char(i * 7 % 251);
    // An empty mimeType means the type is not checked. An empty size is itself expected, as for
    // the folder.
    struct CardCase {
        std::string name;
        std::string path;
        std::string mimeType;
        std::string size;
        std::string badge;
    };
    // Sizes count in thousands: 3000 bytes are 3.0 kB and 12345 are 12.3 kB. The folder's path
    // ends in a slash, which must not cost the card its name.
    const CardCase cases[] = {
        {"report.odt", folder.write("report.odt", tinyOdt()), "application/vnd.oasis.opendocument.text", "153 bytes", "ODT"},
        {"binary.txt", folder.write("binary.txt", program), "", "3.0 kB", "TXT"},
        {"numbers.bin", folder.write("numbers.bin", numbers), "", "12.3 kB", "BIN"},
        {fs::path(folder.path).filename().string(), folder.path + "/", "inode/directory", "", "Folder"},
    };
    for (const CardCase& c : cases) {
        const MimeKind kind = mimeKindOf(c.path.c_str());
        EXPECT_FALSE(kind.text) << c.path;
        EXPECT_FALSE(kind.picture) << c.path;
        if (!c.mimeType.empty()) {
            EXPECT_EQ(kind.mimeType, c.mimeType) << c.path;
        }
        const CardText text = cardText(c.path.c_str(), kind);
        EXPECT_EQ(text.name, c.name) << c.path;
        // The expected words come from the same database at run time, so the test does not depend
        // on their language or wording.
        EXPECT_EQ(text.kind, kind.folder ? "Folder" : describe(kind.mimeType.c_str())) << c.path;
        EXPECT_EQ(text.size, c.size) << c.path;
        EXPECT_EQ(text.badge, c.badge) << c.path;

        // Drawn through the dispatch: the band across the top, ink below it.
        const DecodedTexture card = decodeTextureChain(c.path.c_str(), 512, JpegDecoding::Reduced);
        ASSERT_TRUE(card.decoded) << c.path;
        const MipmapLevel& top = card.chain.levels.front();
        const unsigned char* corner = &top.texels[0];
        EXPECT_FALSE(corner[0] == 255 && corner[1] == 255 && corner[2] == 255) << "no band on " << c.path;
        const std::vector<int> rows = inkRows(top);
        int inkBelowBand = 0;
        // Multiplying before dividing keeps the integer bounds exact: at 512 rows this sums rows
        // 138 to 306.
        for (int y = top.height * 27 / 100; y < top.height * 6 / 10; ++y) inkBelowBand += rows[y];
        EXPECT_GT(inkBelowBand, 30) << "no name and kind on " << c.path;
    }
}

TEST(DocumentPage, PicturesAreLeftToTheImageDecoders) {
    Folder folder;
    // The signature alone is enough here, as the file is only classified and then declined, not
    // decoded.
    const std::string png = folder.write("tiny.png", "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(mimeKindOf(png.c_str()).picture);
    EXPECT_FALSE(renderDocumentPage(png.c_str(), 512).drawn);
    // A folder in place of an image is reported as such a file always was.
    fs::create_directories(folder.path + "/folder.jpg");
    // Unlike the plain folder above, which gets a card, one with a picture's extension is not
    // drawn.
    EXPECT_FALSE(renderDocumentPage((folder.path + "/folder.jpg").c_str(), 512).drawn);
    // A text file that cannot be read is reported as the loader reports any file.
    EXPECT_FALSE(renderDocumentPage((folder.path + "/missing.txt").c_str(), 512).drawn);
}
