// The image decoder through the 2D and 3D textures and the canvas, in a script run by the
// headless runner; the fixtures are written into the script's folder, where fetchLocal finds them.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes the whole vector in one call through a temporary stream, which closes and flushes at the
// end of the statement.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The resolution line gives the height before the width, so hdrHeader(9, 2) writes "-Y 2 +X 9".
std::vector<uint8_t> hdrHeader(int w, int h) {
  return bytesOf("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n");
}

// A Radiance HDR of 9 × 2 in coded scanlines, each channel one run.
std::vector<uint8_t> sky() {
  std::vector<uint8_t> bytes = hdrHeader(9, 2);
  for (int row = 0; row < 2; ++row) {
    // Each row starts with 2, 2 and the width as two bytes (0 then 9), which marks a run-length
    // coded scanline.
    bytes.insert(bytes.end(), {2, 2, 0, 9});
    // A count above 128 is a run: 128 + 9 repeats the next byte 9 times and fills one channel of
    // the 9-pixel row, so the four pairs fill R, G, B and the exponent in turn.
    for (uint8_t value : {64, 96, 160, 129}) bytes.insert(bytes.end(), {128 + 9, value});
  }
  return bytes;
}

std::vector<uint8_t> pnm(bool sixteenBits) {
  std::vector<uint8_t> bytes = bytesOf(sixteenBits ? "P6\n2 2\n65535\n" : "P6\n2 2\n255\n");
  // P6 holds three samples per pixel, so 2 × 2 × 3 = 12 bytes at a maximum of 255, and 24 at
  // 65535, where each sample takes two bytes.
  bytes.resize(bytes.size() + (sixteenBits ? 24 : 12), 0x7F);
  return bytes;
}

void writeFixtures(const fs::path& folder) {
  writeFile(folder / "sky.hdr", sky());
  writeFile(folder / "deep.pnm", pnm(true));
  writeFile(folder / "plain.pnm", pnm(false));
  writeFile(folder / "tiny.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0, ',', 0,
                                  0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'});
  writeFile(folder / "tiny.bmp", {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                  1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 255, 0});
  std::vector<uint8_t> cut = hdrHeader(16, 2);
  // The header declares 16-pixel rows, but the data is a single run of 2 for the first channel and
  // then the file ends, so neither row can be completed.
  cut.insert(cut.end(), {2, 2, 0, 16, 130, 7});
  writeFile(folder / "cut.hdr", cut);
  std::vector<uint8_t> emptyRun = hdrHeader(9, 1);
  // Only zero counts follow the scanline header, so no run ever adds a pixel to the 9-wide row.
  emptyRun.insert(emptyRun.end(), {2, 2, 0, 9, 0, 0, 0, 0});
  writeFile(folder / "empty_run.hdr", emptyRun);
}

TEST(DecoderScripts, EveryUserReadsTheSameFormatsAndRefusesTheRest) {
  vantrel::testing::RunnerScript script;
  script.name = "formats.js";
  script.parts = {vantrel::testing::sharedChecksFile(), IMAGE_DECODE_SCRIPTS_DIR "/formats.js"};
  script.environment = {"VANTREL_3D_BACKEND=noop"};
  // Because the script's folder counts as the app's resources, the fixtures that the next line
  // writes there can be fetched by their bare names.
  script.folderIsAppResources = true;
  script.fixtures = writeFixtures;
  script.timeoutSeconds = 30;
  const vantrel::testing::ScriptRun run = vantrel::testing::runScript(script);
  // A non-zero exit status fails the test and prints everything the runner captured.
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
