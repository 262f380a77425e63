// SaveSpectrumPlot as the command line calls it: both spectra drawn in their
// colours, each peak labelled with its period, and the message of a run
// without spectra.
#include <QImage>
#include <QString>

#include <cmath>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "ProfilePlot.h"
#include "SpectrumPlot.h"
#include "stats/SpectrumPeaks.h"
#include "SvgText.h"
#include "TempFolder.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

// A falling noise floor with one peak: vertically at bin 5 (period 51.2 px),
// horizontally at bin 64 (period 4 px); 600 dpi.
TDirectionSpectrum Direction(int peakBin) {
  // A length of 256 has bins 0 to 128, hence 129 sums. Bin 0 stays zero, so peakBin must lie in 1
  // to 128.
  std::vector<double> sums(129);
  for (int k = 1; k <= 128; ++k) sums[k] = 256.0 * 100 * (10 + 200 * std::exp(-k / 6.0));
  // The floor at bin 5 is about 97 before scaling and rises to about 2900; at bin 64 it goes from
  // about 10 to 300.
  sums[peakBin] *= 30;
  return SpectrumOf(sums, 256, 100, 23622);
}

TNoiseProfile BandedProfile() {
  TNoiseProfile profile;
  profile.measured = true;
  profile.message = "Success!!";
  profile.imagePath = "/scans/banded scan.png";
  TNoiseSpectrum spectrum{Direction(5), Direction(64)};
  // The peaks are written into spectrum itself, so this must come before the copy into profile.
  FindSpectrumPeaks(spectrum, {}, {}, {});
  profile.spectrum = spectrum;
  return profile;
}

// The unnamed namespace lets this helper share its name with the one in ProfilePlotTest.cpp, even
// in one program.
int PixelsOfColour(const QImage& image, std::uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == rgb;
  }
  return count;
}

// The PNG serves to count colours and the SVG to read labels. Exactly one peak in each direction
// is required first, as the labels below depend on it.
TEST(SpectrumPlotFile, DrawsBothSpectraAndLabelsEachPeakWithItsPeriod) {
  const TTempFolder folder;
  const TNoiseProfile profile = BandedProfile();
  ASSERT_EQ(profile.spectrum->vertical.peaks.size(), 1u);
  ASSERT_EQ(profile.spectrum->horizontal.peaks.size(), 1u);
  const std::string png = (folder / "spectrum.png").string();
  ASSERT_EQ(SaveSpectrumPlot(profile, png), "");
  const QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.size(), QSize(800, 500));
  EXPECT_GT(PixelsOfColour(image, kTateColour), 50);
  EXPECT_GT(PixelsOfColour(image, kYokoColour), 50);

  const std::string svg = (folder / "spectrum.svg").string();
  ASSERT_EQ(SaveSpectrumPlot(profile, svg), "");
  const QString text = SvgText(svg);
  EXPECT_TRUE(text.contains("Noise power spectrum of banded scan.png"));
  // 600 dpi is 23622 pixels per metre, so 256 / 5 = 51.2 px is 2.17 mm, and 256 / 64 = 4 px is
  // 0.17 mm.
  EXPECT_TRUE(text.contains("51.20 px (2.17 mm)"));
  EXPECT_TRUE(text.contains("4.00 px (0.17 mm)"));
  EXPECT_TRUE(text.contains("Tate (vertical), L = 256"));
  // The backgrounds, dashed, and the legend that says so.
  EXPECT_TRUE(text.contains("dashed: the background the peaks stand on"));
  // SvgText returns only character data, and the dash pattern is an attribute, so the file is read
  // again as raw text.
  std::ifstream file(svg);
  const std::string drawing((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(drawing.find("stroke-dasharray"), std::string::npos);
  EXPECT_TRUE(text.contains("frequency (cycles per pixel)"));
}

TEST(SpectrumPlotFile, WithoutSpectraShowsWhy) {
  const TTempFolder folder;
  TNoiseProfile failed;
  failed.message = "Error：bmp file ではありません。";
  // Only the power is zeroed; the peaks found by BandedProfile stay, and still no curve colour may
  // appear.
  TNoiseProfile flat = BandedProfile();
  flat.spectrum->vertical.power.assign(129, 0.0);
  flat.spectrum->horizontal.power.assign(129, 0.0);
  // This run keeps its "Success!!" message, so the plot has to supply a reason of its own.
  TNoiseProfile notAsked = BandedProfile();
  notAsked.spectrum.reset();
  const std::pair<TNoiseProfile, QString> cases[] = {
      {failed, QString::fromStdString(failed.message)},
      {flat, "No variation in either direction"},
      {notAsked, "No spectrum was computed for this run."},
  };
  for (const auto& [profile, message] : cases) {
    SCOPED_TRACE(message.toStdString());
    const std::string svg = (folder / "spectrum.svg").string();
    // The file names repeat in each round, so a failed save must end the test before the previous
    // round's picture is judged.
    ASSERT_EQ(SaveSpectrumPlot(profile, svg), "");
    EXPECT_TRUE(SvgText(svg).contains(message));
    const std::string png = (folder / "spectrum.png").string();
    ASSERT_EQ(SaveSpectrumPlot(profile, png), "");
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(PixelsOfColour(image, kTateColour), 0);
    EXPECT_EQ(PixelsOfColour(image, kYokoColour), 0);
  }
}

}  // namespace
