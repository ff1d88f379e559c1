// PDF pages drawn in the helper process: a page that draws for ever is abandoned at the
// deadline, reported in the loader's words, and leaves no process behind; pages drawn on
// several threads at once each come from a helper of their own; a name that looks like an
// option is only a name; the helper limits its memory and processor time first.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/file_decode.h"
#include "assets/pdf_decode.h"
#include "assets/texture_loader.h"
#include "gl_test.h"
#include "pdf_files.h"
#include "run_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pages of 2 x 1 inches in one grey each, darker page by page.
std::string greyPdf(int pages) {
    std::vector<files::PdfImage> images;
    for (int page = 0; page < pages; ++page) images.push_back({1, 1, std::string(3, char(230 - 20 * page))});
    return files::pdfOfImagePages(images, 144, 72);
}

// No child of the test is left, running or a zombie.
bool noChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// The soft limit of one resource from /proc/PID/limits ("Max cpu time  10  11  seconds").
std::string softLimit(pid_t pid, const std::string& resource) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind(resource, 0) == 0) {
            std::istringstream fields(line.substr(resource.size()));
            std::string soft;
            fields >> soft;
            return soft;
        }
    return "";
}

struct PdfDecodeTest : GlTest {
    RunFolder folder;
};

}  // namespace

TEST_F(PdfDecodeTest, APageThatDrawsTooLongIsAbandonedAtTheDeadlineAndTheNextPdfIsDrawn) {
    folder.write("endless.pdf", files::pdfOfEndlessPage(26));
    folder.write("next.pdf", greyPdf(1));
    const Clock::time_point start = Clock::now();
    testing::internal::CaptureStdout();
    const GLuint texture = loadTextureFile("endless.pdf");
    const std::string report = testing::internal::GetCapturedStdout();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(texture, kTextureLoadFailed);
    EXPECT_EQ(report, "LoadTexture: Error Loading file \"endless.pdf\"!\nendless.pdf\n--File could not be read!\n");
    // It was drawing until the deadline, and no longer than that and the kill.
    EXPECT_GE(seconds, kPageRenderDeadlineMs / 1000.0 - 0.1);
    EXPECT_LT(seconds, kPageRenderDeadlineMs / 1000.0 + 3);
    EXPECT_TRUE(noChildLeft());

    const GLuint next = loadTextureFile("next.pdf");
    EXPECT_NE(next, kTextureLoadFailed);
    glDeleteTextures(1, &next);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(PdfDecodeTest, PagesDrawnOnSeveralThreadsAtOnceAreThePagesDrawnAlone) {
    constexpr int kPages = 6;
    folder.write("greys.pdf", greyPdf(kPages));
    std::vector<DecodedPixels> alone(kPages), together(kPages);
    for (int page = 0; page < kPages; ++page) alone[page] = decodePdf("greys.pdf", 64, page);
    std::vector<std::thread> threads;
    for (int page = 0; page < kPages; ++page)
        threads.emplace_back([&, page] { together[page] = decodePdf("greys.pdf", 64, page); });
    for (std::thread& thread : threads) thread.join();
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(alone[page].decoded());
        EXPECT_EQ(alone[page].width, 64);
        EXPECT_EQ(alone[page].height, 32);
        EXPECT_EQ(alone[page].pageCount, kPages);
        EXPECT_EQ(alone[page].page, page);
        EXPECT_EQ(int(alone[page].rgb[0]), 230 - 20 * page);
        EXPECT_EQ(together[page].rgb, alone[page].rgb);
        EXPECT_EQ(together[page].page, page);
    }
    EXPECT_TRUE(noChildLeft());
}

// The path reaches the helper as a name, whatever it looks like.
TEST_F(PdfDecodeTest, ANameLikeAnOptionOrACommandIsDrawnAsTheFileItNames) {
    for (const char* name : {"-1.pdf", "--help", "a b; echo $(id) `id`.pdf", "64"}) {
        SCOPED_TRACE(name);
        folder.write(name, greyPdf(2));
        const DecodedPixels pixels = decodeFile(name, DecodeLimits{64, false, 1});
        ASSERT_TRUE(pixels.decoded());
        EXPECT_EQ(pixels.pageCount, 2);
        EXPECT_EQ(int(pixels.rgb[0]), 210);
    }
}

// The helper limits itself before it reads the file: memory (unless sanitized, whose shadow
// needs terabytes of address space), and processor time for one the program left behind.
TEST_F(PdfDecodeTest, TheHelperLimitsItsMemoryAndProcessorTimeBeforeItReadsThePage) {
    folder.write("endless.pdf", files::pdfOfEndlessPage(26));
    const std::string& helper = pageRendererPath();
    char* const argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>("512"), const_cast<char*>("0"),
                          const_cast<char*>("endless.pdf"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, nullptr), 0) << helper;
    std::string cpu;
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(4); cpu != "10" && Clock::now() < end;)
        cpu = softLimit(pid, "Max cpu time");
    const std::string memory = softLimit(pid, "Max address space");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(cpu, "10");
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(memory, "unlimited");
#else
    EXPECT_EQ(memory, std::to_string(1u << 30));
#endif
}
