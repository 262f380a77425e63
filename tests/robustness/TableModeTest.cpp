// Table mode through mottlex-cli: every line holds exactly its image's single
// run, in the order given whatever the workers; folders, quoting, the table
// file's all-or-nothing appearance, usage errors and exit statuses.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "PngWriter.h"
#include "PnmWriter.h"
#include "RunExpectations.h"
#include "ScratchDevices.h"
#include "TempFolder.h"
#include "TiffWriter.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;
using Record = std::vector<std::string>;
using testing::TTempFolder;

constexpr int kExitUsage = 2;
// Twenty-nine columns: file to region are 0 to 5, sd is 6, rv1 to rv10 are 7 to 16, rh1 to rh10
// are 17 to 26, and the grain lengths are 27 and 28. The tests below index records by these
// numbers, so a new column shifts them.
const std::string kHeader =
    "file,outcome,width,height,bits,region,sd,rv1,rv2,rv3,rv4,rv5,rv6,rv7,rv8,rv9,rv10,rh1,rh2,rh3,rh4,rh5,rh6,rh7,"
    "rh8,rh9,rh10,grain_v,grain_h";

// The records of an RFC 4180 text with LF line ends, written independently of
// the tool's quoting.
std::vector<Record> ParseCsv(const std::string& text) {
  // One pass over the characters, with `quoted` as the only state. Inside quotes commas and line
  // ends are plain text; outside them they close a field. A CR gets no special treatment and would
  // stay in its field, where a comparison shows it.
  std::vector<Record> records;
  Record record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote: ++i steps over the first and the
      // second is appended, so "say ""hi""" is read as say "hi".
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',' || c == '\n') {
      record.push_back(field);
      field.clear();
      // The clear() after the move matters, as a moved-from vector has no promised contents and
      // the next record starts in it.
      if (c == '\n') records.push_back(std::move(record)), record.clear();
    } else {
      field += c;
    }
  }
  // Only a line end empties both, so a last line without its LF leaves something here and fails
  // the check.
  EXPECT_TRUE(field.empty() && record.empty()) << "the table does not end with a line end";
  return records;
}

// A table's lines below its header, each checked to have every column.
std::vector<Record> TableRecords(const std::string& text) {
  std::vector<Record> records = ParseCsv(text);
  EXPECT_FALSE(records.empty());
  // EXPECT_FALSE does not stop the function, and erasing the first element of an empty vector is
  // undefined, so an empty table leaves here.
  if (records.empty()) return records;
  // The header is compared as raw text up to the first LF, so quotes added around its names would
  // fail too.
  EXPECT_EQ(text.substr(0, text.find('\n')), kHeader);
  records.erase(records.begin());
  for (const Record& record : records) EXPECT_EQ(record.size(), 29u) << record.front();
  return records;
}

std::vector<std::string> FileColumn(const std::vector<Record>& records) {
  std::vector<std::string> files;
  // front() is valid because ParseCsv stores at least one field, perhaps an empty one, in each
  // record.
  for (const Record& record : records) files.push_back(record.front());
  return files;
}

// ASSERT_TRUE returns from this helper alone: the failure is recorded, but the calling test goes
// on.
void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) { ASSERT_TRUE(WriteBytes(path, bytes)); }

std::vector<std::string> SplitResultLine(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  // A plain split without quoting. Nothing is added for a trailing comma, so "a,b," gives two
  // fields.
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  return fields;
}

// What the table must say of an image, read off its single run: the fields it
// prints, its result file, its grain lengths and its message.
Record ExpectedRecord(const std::string& file, const fs::path& folder, const std::string& bits) {
  // The run leaves its resultSD.csv in `folder`, where it is read below and then compared by the
  // caller, which has to remove it before the next image. The table in that test is run without
  // --lags, so the two agree only while its default gives the same grain lengths as 64.
  const TCliRun single = RunCliWith({"--lags", "64", file}, folder);
  Record expected(29);
  expected[0] = file;
  const std::map<std::string, std::string> fields = single.Fields();
  const std::vector<std::string> log = single.LogLines();
  const bool measured = single.exitStatus == kExitMeasured;
  if (!measured) {
    const std::string error = single.standardError;
    const std::size_t start = error.find("mottlex-cli: ");
    // The prefix "mottlex-cli: " is 13 characters long. What follows it up to the line end is the
    // outcome; a run that failed without such a line gives the last line of its log instead.
    expected[1] = start == std::string::npos ? log.back() : error.substr(start + 13, error.find('\n') - start - 13);
  } else {
    expected[1] = log.back() == Message::kNoNoise ? "no noise" : "measured";
  }
  // A value of "pixels" means the run printed no size, and the column stays empty. Both sizes are
  // filled in before the return for failed runs, because an image can fail after its size was read
  // and the table still has to show it.
  if (fields.at("Image Size X") != "pixels") expected[2] = fields.at("Image Size X");
  if (fields.at("Image Size Y") != "pixels") expected[3] = fields.at("Image Size Y");
  if (!measured) return expected;
  expected[4] = bits;
  std::stringstream result(ReadResultFile(folder));
  std::vector<std::string> lines;
  // getline removes the LF and the substr the CR before it, so the last field of a line is free of
  // both.
  for (std::string line; std::getline(result, line);) lines.push_back(line.substr(0, line.size() - 1));
  expected[6] = SplitResultLine(lines[0])[1];
  for (int j = 1; j <= 10 && lines.size() == 23; ++j) {
    expected[6 + j] = SplitResultLine(lines[1 + j])[2];
    expected[16 + j] = SplitResultLine(lines[12 + j])[2];
  }
  // "Grain length - Vert.: 5.83 px" -> 5.83; "> 64 px" -> > 64; none -> empty.
  for (const auto& [column, label] : {std::pair{27, "Grain length - Vert.: "}, {28, "Grain length - Hori.: "}}) {
    const std::size_t at = single.standardOutput.find(label);
    const std::string text = single.standardOutput.substr(at + std::string(label).size());
    const std::string value = text.substr(0, text.find('\n'));
    expected[column] = value == "none" ? "" : value.substr(0, value.find(" px"));
  }
  return expected;
}

// One table over seven images mixes measured, noiseless and failing ones, and each record is then
// compared with a separate run on the same image. The table has to run first, while no single run
// has yet left a resultSD.csv that would spoil the check for its absence.
TEST(TableMode, EachLineHoldsExactlyItsImagesSingleRun) {
  TTempFolder folder;
  Write(folder / "noisy.bmp", EncodeBitmap(NoisyBitmap(64, 48, 3)));
  Write(folder / "flat.bmp", EncodeBitmap(GrayBitmap(20, 20, [](int, int) { return std::uint8_t{7}; })));
  Write(folder / "narrow.bmp", EncodeBitmap(NoisyBitmap(5, 100)));
  Write(folder / "deep.pgm", EncodePnm(NoisyPnm(5, 40, 30, 65535, 4)));
  Write(folder / "blotchy.tif", EncodeTiff(NoisyGrayTiff(33, 25, 16, 9)));
  Write(folder / "text.png", {'h', 'e', 'l', 'l', 'o'});
  // Each image is paired with the bits column expected of it. It is empty for images that fail,
  // where ExpectedRecord returns before using it.
  const std::vector<std::pair<std::string, std::string>> images = {
      {"noisy.bmp", "8"}, {"missing.bmp", ""}, {"flat.bmp", "8"},    {"narrow.bmp", ""},
      {"deep.pgm", "16"}, {"text.png", ""},    {"blotchy.tif", "16"}};
  std::vector<std::string> arguments = {"-j", "3", "--each", "each"};
  for (const auto& image : images) arguments.push_back(image.first);
  // --each does not make its folder: a name that is not a folder is a usage error, as
  // RefusesUsageErrors checks.
  fs::create_directory(folder / "each");
  const TCliRun table = RunCliWith(arguments, folder.Path());
  // Three of the seven images fail, which is enough to fail the whole run though the others are
  // measured.
  EXPECT_EQ(table.exitStatus, kExitFailed);
  EXPECT_FALSE(fs::exists(folder / "resultSD.csv")) << "a table writes no resultSD.csv";

  const std::vector<Record> records = TableRecords(table.standardOutput);
  ASSERT_EQ(records.size(), images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(images[i].first);
    EXPECT_EQ(records[i], ExpectedRecord(images[i].first, folder.Path(), images[i].second));
    // --each: the single run's result file, whatever it holds, byte for byte.
    const fs::path each = folder / "each" / (images[i].first + ".csv");
    if (fs::exists(folder / "resultSD.csv")) {
      EXPECT_EQ(testing::ReadAllBytes(each), testing::ReadAllBytes(folder / "resultSD.csv"));
    } else {
      EXPECT_FALSE(fs::exists(each));
    }
    // Without this, an image whose run writes no result would be compared with the file of the
    // image before it.
    fs::remove(folder / "resultSD.csv");
  }
  // Fixed values for some records, since the comparison above would also pass if the table and the
  // single run were wrong in the same way.
  EXPECT_EQ(records[1][1], Message::kInputNotOpened);
  EXPECT_EQ(records[2][1], "no noise");
  EXPECT_EQ(records[2][6], "0.00000");
  EXPECT_NE(records[3][1].find("Invalid floating point operation"), std::string::npos);
  // One line for each failed image, in the order of the arguments although three workers share the
  // images, and nothing for the measured ones.
  EXPECT_EQ(table.standardError,
            "mottlex-cli: missing.bmp: " + Message::kInputNotOpened + "\nmottlex-cli: narrow.bmp: " + records[3][1] +
                "\nmottlex-cli: text.png: " + Message::kNotSupportedImage + "\n");
}

// "Periodic - Vert.: 0.12500 c/px, period 8.00 px, ..." of a single run ->
// {"0.12500", "8.00"}; "none" -> two empty fields.
// The strongest peak's frequency, period and excess (without its sign).
std::vector<std::string> StrongestPeakOf(const std::string& output, const std::string& label) {
  // Each search takes the first match in the line, so of several peaks only the first listed is
  // read. A run that failed prints no such line and gives three empty fields, which is also what
  // the table shows for it.
  const std::size_t at = output.find("Periodic - " + label + ": ");
  if (at == std::string::npos) return {"", "", ""};
  const std::string line = output.substr(at, output.find('\n', at) - at);
  if (line.ends_with(": none")) return {"", "", ""};
  // The first ": " is the one after the label. For "Periodic - Vert.: 0.12500 c/px, period 8.00
  // px" the number starts two characters on and ends before " c/px"; the 7 below is the length of
  // "period ".
  const std::size_t frequency = line.find(": ") + 2;
  const std::size_t period = line.find("period ") + 7;
  const std::size_t excess = line.find(", +") + 3;
  return {line.substr(frequency, line.find(" c/px") - frequency), line.substr(period, line.find(" px", period) - period),
          line.substr(excess, line.find(" dB over", excess) - excess)};
}

// --spectrum DIR: each line ends in its image's strongest peaks, and DIR
// holds each image's spectrum file, both as the single run gives them.
TEST(TableMode, SpectrumColumnsAndFilesAreThoseOfEachSingleRun) {
  TTempFolder folder;
  Write(folder / "stripes.bmp", EncodeBitmap(GrayBitmap(40, 30, [](int, int c) { return c % 2 ? 200 : 20; })));
  Write(folder / "bands.png", EncodePng(GrayPng(300, 200, TPngColour::Gray, 8, [](int r, int c) {
          return static_cast<std::uint16_t>(100 + (r % 8 < 4 ? 30 : 0) + (r * 7 + c * 13) % 17);
        })));
  Write(folder / "noisy.bmp", EncodeBitmap(NoisyBitmap(64, 48, 3)));
  Write(folder / "text.png", {'h', 'e', 'l', 'l', 'o'});
  fs::create_directory(folder / "spectra");
  const std::vector<std::string> images = {"stripes.bmp", "bands.png", "noisy.bmp", "text.png"};
  std::vector<std::string> arguments = {"-j", "2", "--segment", "64", "--spectrum", "spectra"};
  arguments.insert(arguments.end(), images.begin(), images.end());
  const TCliRun table = RunCliWith(arguments, folder.Path());
  EXPECT_EQ(table.exitStatus, kExitFailed);  // text.png
  EXPECT_EQ(table.standardOutput.substr(0, table.standardOutput.find('\n')),
            kHeader + ",peak_v,period_v_px,peak_h,period_h_px,excess_v_db,excess_h_db");
  // ParseCsv is used directly because TableRecords insists on the plain header and 29 columns. The
  // header therefore stays as record 0, and image i is record i + 1.
  std::vector<Record> records = ParseCsv(table.standardOutput);
  ASSERT_EQ(records.size(), images.size() + 1);
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(images[i]);
    const Record& record = records[i + 1];
    ASSERT_EQ(record.size(), 35u);
    const TCliRun single = RunCliWith({"--segment", "64", "--spectrum", "single.csv", images[i]}, folder.Path());
    const std::vector<std::string> vertical = StrongestPeakOf(single.standardOutput, "Vert.");
    const std::vector<std::string> horizontal = StrongestPeakOf(single.standardOutput, "Hori.");
    // The six extra columns are 29 to 34. Frequency and period come in pairs, vertical first, but
    // both excesses stand at the end, hence vertical[2] after horizontal[1].
    EXPECT_EQ(std::vector<std::string>(record.begin() + 29, record.end()),
              (std::vector<std::string>{vertical[0], vertical[1], horizontal[0], horizontal[1], vertical[2],
                                        horizontal[2]}));
    const fs::path each = folder / "spectra" / (images[i] + ".spectrum.csv");
    if (single.exitStatus == kExitMeasured) {
      EXPECT_EQ(testing::ReadAllBytes(each), testing::ReadAllBytes(folder / "single.csv"));
    } else {
      EXPECT_FALSE(fs::exists(each));
    }
    // Removed so that a later image cannot be compared with this one's spectrum.
    fs::remove(folder / "single.csv");
  }
  // The stripes alternate from column to column: a horizontal period of 2 px, or 0.5 cycles per
  // pixel, and no vertical peak. The range stops one short of the end to leave out the horizontal
  // excess, which only has to be present.
  EXPECT_EQ(std::vector<std::string>(records[1].begin() + 29, records[1].end() - 1),
            (std::vector<std::string>{"", "", "0.50000", "2.00", ""}));
  EXPECT_FALSE(records[1].back().empty());
  // The bands every 8 rows (the pattern's own period of 17 rows puts a
  // little of its power beside them, which pulls the frequency a hair).
  EXPECT_NEAR(std::stod(records[2][29]), 0.125, 1e-4);
  EXPECT_EQ(records[2][30], "8.00");

  // Any spectrum option alone adds the columns; without one the table is as
  // it always was.
  const TCliRun columns = RunCliWith({"--peak-ratio", "20", "stripes.bmp", "noisy.bmp"}, folder.Path());
  EXPECT_EQ(ParseCsv(columns.standardOutput)[1].size(), 35u);
  const TCliRun plain = RunCliWith({"stripes.bmp", "noisy.bmp"}, folder.Path());
  // TableRecords checks the plain header and the 29 columns of each line, so this also shows that
  // the spectrum columns are gone.
  EXPECT_EQ(TableRecords(plain.standardOutput).size(), 2u);
}

// The first image has 1.8 million pixels and the next two 121 each, so with four workers the small
// ones are likely to be finished first. Lines written as they were finished would then come out of
// order. Images given several times must get a line each time.
TEST(TableMode, KeepsTheInputOrderWhateverTheWorkers) {
  TTempFolder folder;
  Write(folder / "big.pgm", EncodePnm(NoisyPnm(5, 1500, 1200, 65535, 2)));
  Write(folder / "small.bmp", EncodeBitmap(NoisyBitmap(11, 11, 5)));
  Write(folder / "middle.png", EncodePng(GrayPng(300, 200, TPngColour::Gray, 8, [](int r, int c) {
                                    return static_cast<std::uint16_t>((r * 7 + c * 13) % 251);
                                  })));
  const std::vector<std::string> order = {"big.pgm",   "small.bmp", "small.bmp", "middle.png", "big.pgm",
                                          "small.bmp", "middle.png", "big.pgm",  "small.bmp"};
  std::vector<std::string> oneWorker = {"-j", "1"};
  std::vector<std::string> fourWorkers = {"-j", "4"};
  oneWorker.insert(oneWorker.end(), order.begin(), order.end());
  fourWorkers.insert(fourWorkers.end(), order.begin(), order.end());
  const TCliRun serial = RunCliWith(oneWorker, folder.Path());
  const TCliRun parallel = RunCliWith(fourWorkers, folder.Path());
  EXPECT_EQ(serial.exitStatus, kExitMeasured) << serial.standardError;
  EXPECT_EQ(parallel.exitStatus, kExitMeasured) << parallel.standardError;
  EXPECT_EQ(FileColumn(TableRecords(parallel.standardOutput)), order);
  // The whole text is compared, so the numbers may not depend on the number of workers either.
  EXPECT_EQ(parallel.standardOutput, serial.standardOutput);
}

TEST(TableMode, TakesAFoldersImagesSortedByName) {
  TTempFolder folder;
  // A folder with an image's name: it may be neither listed as an image nor searched.
  fs::create_directories(folder / "scans" / "sub.png");
  fs::create_directory(folder / "empty");
  Write(folder / "scans" / "b.png", EncodePng(GrayPng(12, 12, TPngColour::Gray, 8, [](int r, int c) {
                                       return static_cast<std::uint16_t>(r * 12 + c);
                                     })));
  Write(folder / "scans" / "B.PGM", EncodePnm(NoisyPnm(5, 12, 12, 255)));
  Write(folder / "scans" / "a.bmp", EncodeBitmap(NoisyBitmap(12, 12)));
  // Extensions count in any mix of cases, as here and in "B.PGM". The two files below must be
  // passed over: one has another extension, the other is named "bmp" but has none.
  Write(folder / "scans" / "c.TiFf", EncodeTiff(NoisyGrayTiff(12, 12, 8)));
  Write(folder / "scans" / "notes.txt", {'n'});
  Write(folder / "scans" / "bmp", {'n'});
  Write(folder / "single.bmp", EncodeBitmap(NoisyBitmap(12, 12)));

  // The same folder is given twice, once with a slash at its end. Both must give the same names,
  // without a doubled slash, and the second must not be dropped as a repeat.
  const TCliRun run = RunCliWith({"scans", "single.bmp", "empty", "scans/"}, folder.Path());
  EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
  // Names are sorted by character code, so the capital B (66) comes before the small a (97). Each
  // folder is sorted by itself and stays in its place among the arguments.
  EXPECT_EQ(FileColumn(TableRecords(run.standardOutput)),
            (std::vector<std::string>{"scans/B.PGM", "scans/a.bmp", "scans/b.png", "scans/c.TiFf", "single.bmp",
                                      "scans/B.PGM", "scans/a.bmp", "scans/b.png", "scans/c.TiFf"}));
  // An empty folder is only remarked on; the exit status stays that of a measured run.
  EXPECT_EQ(run.standardError, "mottlex-cli: empty: no images in this folder\n");

  // One folder alone makes a table; an empty one, a table without lines.
  const TCliRun empty = RunCliWith({"empty"}, folder.Path());
  EXPECT_EQ(empty.exitStatus, kExitMeasured);
  EXPECT_EQ(empty.standardOutput, kHeader + "\n");
}

TEST(TableMode, QuotesAwkwardNamesAndTheRegion) {
  TTempFolder folder;
  // One name for each character that forces quoting (comma, quote and line end) and one that needs
  // none.
  const std::vector<std::string> names = {"comma,name.bmp", "say \"cheese\".bmp", "two\nlines.bmp", "plain.bmp"};
  for (const std::string& name : names) Write(folder / name, EncodeBitmap(NoisyBitmap(30, 20)));
  std::vector<std::string> arguments = {"--region", "1,2,15,11"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  const TCliRun run = RunCliWith(arguments, folder.Path());
  EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
  const std::vector<Record> records = TableRecords(run.standardOutput);
  EXPECT_EQ(FileColumn(records), names);
  for (const Record& record : records) EXPECT_EQ(record[5], "1,2,15,11");
  // The leading LF ties the match to the start of a line. Width and height are those of the
  // region, 15 and 11, not of the image, and the region is quoted for its commas.
  EXPECT_NE(run.standardOutput.find("\n\"say \"\"cheese\"\".bmp\",measured,15,11,8,\"1,2,15,11\","), std::string::npos);
  EXPECT_NE(run.standardOutput.find("\n\"two\nlines.bmp\",measured,"), std::string::npos);
  // The table ends its lines with LF alone, unlike resultSD.csv with its CR LF.
  EXPECT_EQ(run.standardOutput.find('\r'), std::string::npos);
}

// The temporary table beside `name`, if there is one.
std::vector<fs::path> LeftBehind(const fs::path& folder, const std::string& name) {
  // Finds `name` itself as well as hidden files that begin with "." + name + ".", so for table.csv
  // anything starting with ".table.csv." counts. The order of a directory listing is not fixed, so
  // callers should expect one path at most.
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    // rfind with position 0 can match only at the start, which makes it a test for a prefix.
    if (file == name || file.rfind("." + name + ".", 0) == 0) found.push_back(entry.path());
  }
  return found;
}

TEST(TableMode, AnInterruptedTableLeavesNoFileBehind) {
  TTempFolder folder;
  Write(folder / "large.bmp", EncodeBitmap(NoisyBitmap(2000, 2000)));
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    std::vector<std::string> arguments = {"-j", "1", "-o", "table.csv"};
    // Two thousand passes over a 4-megapixel image with a single worker, to keep the table
    // unfinished until the signal arrives.
    arguments.insert(arguments.end(), 2000, "large.bmp");
    const pid_t child =
        StartCliWith(arguments, folder.Path(), (folder / "out.txt").string(), (folder / "err.txt").string());
    // Once the temporary file holds the header, the table is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<fs::path> pending;
    while (std::chrono::steady_clock::now() < deadline) {
      pending = LeftBehind(folder.Path(), "table.csv");
      // The header with its LF is one byte longer than kHeader, so the size passes this test as
      // soon as the header line is written.
      if (pending.size() == 1 && fs::file_size(pending.front()) > kHeader.size()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(pending.size(), 1u);
    // Until the table is complete, nothing may stand under its final name.
    EXPECT_NE(pending.front().filename(), "table.csv");
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running. Had it already ended, the
    // signal would interrupt nothing and the checks below would prove nothing.
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the table was done before it could be interrupted";
    ::kill(child, signal);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The tool has to die of the signal itself. Tidying up and then leaving with an ordinary exit
    // status would hide the interruption from whoever started it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    // Neither the table nor its temporary file may remain. A leftover would also upset the next
    // signal's turn, which waits for exactly one match.
    EXPECT_EQ(LeftBehind(folder.Path(), "table.csv"), std::vector<fs::path>{});
  }
  // Run to its end, the table is there under its name and nothing else is.
  const TCliRun done = RunCliWith({"-o", "table.csv", "large.bmp", "large.bmp"}, folder.Path());
  EXPECT_EQ(done.exitStatus, kExitMeasured);
  EXPECT_EQ(LeftBehind(folder.Path(), "table.csv"), std::vector<fs::path>{folder / "table.csv"});
  const std::vector<unsigned char> table = testing::ReadAllBytes(folder / "table.csv");
  EXPECT_EQ(TableRecords(std::string(table.begin(), table.end())).size(), 2u);
}

fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions(); }

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// Mode 0640. A new file under the common umask 022 would get 0644, so this mode shows that the old
// one was kept.
constexpr fs::perms kOwnerWrites = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// A table that replaces another keeps that one's mode; a new one gets the
// mode any new file gets here.
TEST(TableMode, AReplacedTableKeepsItsMode) {
  TTempFolder folder;
  Write(folder / "a.bmp", EncodeBitmap(NoisyBitmap(20, 20)));
  testing::WriteAllText(folder / "old.csv", "old table\n");
  fs::permissions(folder / "old.csv", kOwnerWrites);
  for (const char* table : {"old.csv", "new.csv"}) {
    SCOPED_TRACE(table);
    const TCliRun run = RunCliWith({"-o", table, "a.bmp", "a.bmp"}, folder.Path());
    EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
    const std::vector<unsigned char> written = testing::ReadAllBytes(folder / table);
    EXPECT_EQ(TableRecords(std::string(written.begin(), written.end())).size(), 2u);
    // The temporary file must be gone once the table has its name.
    EXPECT_EQ(LeftBehind(folder.Path(), table), std::vector<fs::path>{folder / table});
  }
  EXPECT_EQ(ModeOf(folder / "old.csv"), kOwnerWrites);
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the new table is expected to have 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ModeOf(folder / "new.csv"), static_cast<fs::perms>(0666 & ~mask));
}

// As a user who may not write the table, -o refuses to replace it, as the
// single run refuses a read-only resultSD.csv; made writable, it is replaced.
// Root may write anything, so the tool runs as the unprivileged user.
TEST(TableMode, AReadOnlyTableIsRefusedAndKept) {
  TTempFolder folder;
  Write(folder / "a.bmp", EncodeBitmap(NoisyBitmap(20, 20)));
  // Has to come before the setup below, since giving the table to another user needs root's rights
  // when the test runs as root.
  if (!CanRunUnprivileged(folder / "a.bmp")) {
    GTEST_SKIP() << "running as root, and the switch to an unprivileged user is refused or that user cannot "
                    "read the temporary folder: file permissions cannot bind here";
  }
  // The folder is open to all, so the table's own mode alone refuses the write.
  fs::permissions(folder.Path(), fs::perms::all);
  const fs::path table = folder / "t.csv";
  testing::WriteAllText(table, "old table\n");
  // The unprivileged user has to own the table, because kOwnerWrites below lets only the owner
  // write. A group of -1 leaves the group as it is.
  ASSERT_EQ(::chown(table.c_str(), UnprivilegedUserId(), static_cast<gid_t>(-1)), 0);
  fs::permissions(table, kReadOnly);

  const TCliRun refused = RunCliWith({"-o", "t.csv", "a.bmp", "a.bmp"}, folder.Path(), "", TRunAs::Unprivileged);
  EXPECT_EQ(refused.exitStatus, kExitFailed);
  EXPECT_EQ(refused.standardOutput, "");
  EXPECT_EQ(refused.standardError, "mottlex-cli: cannot write t.csv: Permission denied\n");
  EXPECT_EQ(testing::ReadAllBytes(table), (std::vector<unsigned char>{'o', 'l', 'd', ' ', 't', 'a', 'b', 'l', 'e', '\n'}));
  EXPECT_EQ(ModeOf(table), kReadOnly);
  // A refused run may not leave a temporary file beside the table either.
  EXPECT_EQ(LeftBehind(folder.Path(), "t.csv"), std::vector<fs::path>{table});

  fs::permissions(table, kOwnerWrites);
  const TCliRun replaced = RunCliWith({"-o", "t.csv", "a.bmp", "a.bmp"}, folder.Path(), "", TRunAs::Unprivileged);
  EXPECT_EQ(replaced.exitStatus, kExitMeasured) << replaced.standardError;
  EXPECT_EQ(ModeOf(table), kOwnerWrites);
  // More than the header and its LF, so at least part of a record was written over the ten bytes
  // of the old table.
  EXPECT_GT(fs::file_size(table), kHeader.size() + 1);
}

// The table says of a file of several images that its numbers are of the
// first, as the single run logs it.
TEST(TableMode, SaysWhichPageOfAMultiPageTiffIsMeasured) {
  TTempFolder folder;
  TTiffRecipe pages = NoisyGrayTiff(24, 18, 8, 5);
  // Written before the later pages are added, so this file holds the first page of pages.tif alone
  // and serves as the measure for it.
  Write(folder / "first.tif", EncodeTiff(pages));
  // The later pages differ in size, and one in depth, so measuring the wrong page would already
  // show in width, height or bits.
  pages.laterPages = {NoisyGrayTiff(30, 30, 8, 6), NoisyGrayTiff(12, 12, 16, 7)};
  Write(folder / "pages.tif", EncodeTiff(pages));
  TTiffRecipe flat = NoisyGrayTiff(20, 20, 8, 1);
  // The first page is made uniform and the later one left noisy, so "no noise" can only come from
  // the first.
  std::fill(flat.samples.begin(), flat.samples.end(), 9);
  flat.laterPages = {NoisyGrayTiff(20, 20, 8, 2)};
  Write(folder / "flat.tif", EncodeTiff(flat));

  for (const std::vector<std::string>& region : {std::vector<std::string>{}, {"--region", "2,3,15,12"}}) {
    SCOPED_TRACE(region.empty() ? "whole image" : "region");
    std::vector<std::string> arguments = region;
    arguments.insert(arguments.end(), {"pages.tif", "first.tif", "flat.tif"});
    const TCliRun run = RunCliWith(arguments, folder.Path());
    EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardError;
    const std::vector<Record> records = TableRecords(run.standardOutput);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][1], "measured (page 1 of 3)");
    EXPECT_EQ(records[1][1], "measured");
    EXPECT_EQ(records[2][1], "no noise (page 1 of 2)");
    // Compared from column 2 on, as the file name and the outcome with its page note are bound to
    // differ.
    EXPECT_EQ(Record(records[0].begin() + 2, records[0].end()), Record(records[1].begin() + 2, records[1].end()))
        << "the numbers are the first page's";
  }
}

TEST(TableMode, RefusesUsageErrors) {
  TTempFolder folder;
  Write(folder / "a.bmp", EncodeBitmap(NoisyBitmap(20, 20)));
  fs::create_directories(folder / "sub");
  // The same file name in two folders. The outputs are named after the file name alone, so both
  // images would write a.bmp.csv in the --each folder, or a.bmp.spectrum.csv for --spectrum.
  Write(folder / "sub" / "a.bmp", EncodeBitmap(NoisyBitmap(20, 20)));
  // The message is looked for as a part of standard error, so a case may give only its beginning.
  // The --region cases try too few and too many numbers, a sign, a missing number, an exponent and
  // a leading blank, both with one FILE and with a table.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"-j", "0", "a.bmp", "a.bmp"}, "-j wants a whole number from 1 to 256"},
      {{"-j", "257", "a.bmp", "a.bmp"}, "-j wants a whole number from 1 to 256"},
      {{"-j", "four", "--table", "a.bmp"}, "-j wants a whole number"},
      {{"--table", "a.bmp", "-j"}, "-j needs a value"},
      {{"--plot", "p.png", "a.bmp", "a.bmp"}, "--plot and --profile belong to a run on one FILE"},
      {{"--profile", "p.csv", "--table", "a.bmp"}, "--plot and --profile belong to a run on one FILE"},
      {{"--lags", "9", "sub"}, "--lags wants at least 10 in a table"},
      {{"-o", "t.csv", "a.bmp"}, "-o and --each belong to table mode (add --table)"},
      {{"--each", "nowhere", "a.bmp", "a.bmp"}, "--each: nowhere is not a folder"},
      {{"--each", "sub", "a.bmp", "sub/a.bmp"}, "--each: two images would both write sub/a.bmp.csv"},
      {{"--spectrum", "nowhere", "a.bmp", "a.bmp"}, "--spectrum: nowhere is not a folder"},
      {{"--spectrum", "sub", "a.bmp", "sub/a.bmp"}, "--spectrum: two images would both write sub/a.bmp.spectrum.csv"},
      {{"--spectrum-plot", "s.png", "a.bmp", "a.bmp"}, "--spectrum-plot belongs to a run on one FILE"},
      {{"--segment", "8", "a.bmp", "a.bmp"}, "--segment wants a whole number from 16 to 4096"},
      {{"--region", "1,2,3", "a.bmp"}, "--region wants X,Y,W,H"},
      {{"--region", "1,2,3,4,5", "a.bmp"}, "--region wants X,Y,W,H"},
      {{"--region", "-1,0,20,20", "--table", "a.bmp"}, "--region wants X,Y,W,H"},
      {{"--region", "1,,20,20", "a.bmp"}, "--region wants X,Y,W,H"},
      {{"--region", "0,0,2e1,20", "a.bmp"}, "--region wants X,Y,W,H"},
      {{"--region", " 0,0,20,20", "a.bmp"}, "--region wants X,Y,W,H"},
  };
  for (const auto& c : cases) {
    // Names the case by its first two arguments, so a new case needs at least two.
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    const TCliRun run = RunCliWith(c.arguments, folder.Path());
    EXPECT_EQ(run.exitStatus, kExitUsage);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    // Usage is checked before anything is measured, so neither a table nor a single run's result
    // may appear.
    EXPECT_FALSE(fs::exists(folder / "t.csv"));
    EXPECT_FALSE(fs::exists(folder / "resultSD.csv"));
  }
}

TEST(TableMode, AFailedWriteOfTheTableOrTheRunFails) {
  TTempFolder folder;
  Write(folder / "a.bmp", EncodeBitmap(NoisyBitmap(20, 20)));
  // A full device of the test's own, standing for a full disk.
  if (!testing::MakeDeviceNode(folder / "full", testing::TDeviceKind::Full)) {
    GTEST_SKIP() << "no device node can be made here (root only)";
  }
  const std::string full = (folder / "full").string();
  // Each case says where standard output goes and how standard error must begin. Where the message
  // stops short of a reason, the reason is left open. The device is given by its full path for
  // standard output but as "full" for -o, which is taken from the working folder.
  const struct {
    std::vector<std::string> arguments;
    std::string standardOutput;
    std::string message;
  } cases[] = {
      {{"a.bmp"}, full, "mottlex-cli: cannot write standard output"},
      {{"--help"}, full, "mottlex-cli: cannot write standard output"},
      {{"a.bmp", "a.bmp"}, full, "mottlex-cli: cannot write standard output: No space left on device\n"},
      {{"-o", "full", "a.bmp", "a.bmp"}, "", "mottlex-cli: cannot write full: No space left on device\n"},
      {{"-o", "no/such/folder/t.csv", "a.bmp", "a.bmp"}, "", "mottlex-cli: cannot write no/such/folder/t.csv: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const TCliRun run = RunCliWith(c.arguments, folder.Path(), c.standardOutput);
    EXPECT_EQ(run.exitStatus, kExitFailed);
    EXPECT_EQ(run.standardError.rfind(c.message, 0), 0u) << run.standardError;
    // Exactly one line, so a failed write is reported once and not again on the way out.
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.standardError;
  }
  // Renaming a finished temporary file over the device would leave an ordinary file in its place,
  // so the tool has to write to a device directly.
  EXPECT_TRUE(fs::is_character_file(folder / "full")) << "a device written to stays a device";
}

}  // namespace
}  // namespace mottlex::robustness
