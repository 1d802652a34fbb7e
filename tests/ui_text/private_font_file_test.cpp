// Registered font bytes stay readable by path for fontconfig and FreeType, and nothing of
// them lands in the temporary folder.

#include "font_fixtures.h"

#include "ui/fonts/font_registry.h"
#include "ui/fonts/private_font_file.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

int fontFilesInTemporaryFolder() {
  int count = 0;
  std::error_code error;
  // The error_code overload yields no entries when the folder cannot be read, so the count is then
  // 0.
  for (const auto& entry : fs::directory_iterator(g_get_tmp_dir(), error)) {
    // Counts only names beginning with "vantrel-font-".
    if (entry.path().filename().string().rfind("vantrel-font-", 0) == 0) ++count;
  }
  return count;
}

// The application font set's entries of a family, with the files fontconfig reads them from.
std::vector<std::string> applicationFontFiles(const std::string& family) {
  std::vector<std::string> files;
  FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* name = nullptr;
    FcChar8* file = nullptr;
    // Entries without a family or a file are skipped, and only the first family value is compared,
    // exactly.
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
    if (family != reinterpret_cast<const char*>(name)) continue;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
      files.emplace_back(reinterpret_cast<const char*>(file));
  }
  return files;
}

TEST(PrivateFontFile, KeepsTheBytesReadableWithoutAFileOnDisk) {
  // The bytes need not form a font. The returned path reads back the same bytes while the count of
  // temporary files stays the same. After release the path no longer opens, and empty bytes give
  // no path.
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 250, 251, 0, 7};
  const int before = fontFilesInTemporaryFolder();
  const std::optional<std::string> path = writePrivateFontFile(bytes);
  ASSERT_TRUE(path);
  EXPECT_EQ(fontFilesInTemporaryFolder(), before);
  std::ifstream in(*path, std::ios::binary);
  const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, bytes);
  releasePrivateFontFile(*path);
  EXPECT_FALSE(std::ifstream(*path).good()) << "released bytes are gone";
  EXPECT_FALSE(writePrivateFontFile({}));
}

TEST(PrivateFontFile, ARegisteredFontDrawsFromItsKeptBytesAndTwiceIsOnce) {
  const auto mono = dejaVuFile("DejaVuSansMono-Bold.ttf");
  if (!mono) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const int before = fontFilesInTemporaryFolder();
  const size_t known = applicationFontFiles("DejaVu Sans Mono").size();
  // Both registrations use the same bytes under different names. The application set gains one
  // entry, under the file's own family, "DejaVu Sans Mono", and its path is not in the temporary
  // folder.
  ASSERT_TRUE(FontManager::shared().registerFont("KeptMono", 700.0, std::nullopt, *mono));
  ASSERT_TRUE(FontManager::shared().registerFont("KeptMonoAgain", 700.0, std::nullopt, *mono));
  EXPECT_EQ(fontFilesInTemporaryFolder(), before);
  const std::vector<std::string> files = applicationFontFiles("DejaVu Sans Mono");
  ASSERT_EQ(files.size(), known + 1) << "the same bytes twice are one font";
  EXPECT_FALSE(fs::path(files.back()).string().starts_with(g_get_tmp_dir()));

  // Drawn the way the text views draw: cairo's FreeType backend opening the file by its path.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(files.back().c_str()));
  // The pattern names the file by path with face index 0, so FreeType opens the kept bytes
  // directly.
  FcPatternAddInteger(pattern, FC_INDEX, 0);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 200, 60);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 32);
  cairo_move_to(cr, 5, 45);
  cairo_show_text(cr, "Hg");
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) ink += data[y * cairo_image_surface_get_stride(surface) + x] > 128;
  EXPECT_GT(ink, 100);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(face);
  FcPatternDestroy(pattern);
}

}  // namespace
}  // namespace vantrel::testing
