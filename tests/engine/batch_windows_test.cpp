// The batch's workers take windows of pictures at a time; the writer must
// still give every outcome once, in input order, as the picture alone gives it.

#include "batch/BatchInputs.h"
#include "batch/BatchRecord.h"
#include "batch/BatchRun.h"
#include "batch/OrderedWork.h"
#include "platform/Bitmap.h"
#include "platform/BitmapFile.h"
#include "platform/JpegCodec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace charcell {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// A dark block on light paper, of a size and place that vary with n.
std::string CharacterFile(int n) {
  const int width = 20 + n % 13 * 7, height = 30 + n % 7 * 11;
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool ink = x > width / 4 + n % 5 && x < width / 2 + n % 3 && y > height / 5 && y < height - n % 9 - 2;
      std::uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(ink ? 20 + n % 40 : 200 + (x * 3 + y + n) % 50);
    }
  return EncodeBitmapFile(picture);
}

// Seventy inputs, among them a missing file, a file given twice, one that
// is no picture, a named pipe, a JPEG file and a picture larger than a
// file's first room, so that failures, repeats and the files a window's
// batched read leaves to be read alone fall inside windows.
std::vector<BatchInput> Inputs(const TempDir& dir) {
  std::vector<BatchInput> inputs;
  for (int n = 0; n < 70; ++n) {
    const std::string path = (dir / ("c" + std::to_string(n) + ".bmp")).string();
    if (n == 17) {
      inputs.emplace_back((dir / "missing.bmp").string());
    } else if (n == 33) {
      inputs.emplace_back((dir / "c5.bmp").string());
    } else if (n == 50) {
      if (!std::filesystem::exists(path)) ::mkfifo(path.c_str(), 0600);
      inputs.emplace_back(path);
    } else if (n == 60) {
      const std::string jpeg = (dir / "c60.jpg").string();
      WriteFileBytes(jpeg, EncodeJpeg(DecodeBitmapFile(CharacterFile(n))));
      inputs.emplace_back(jpeg);
    } else if (n == 25) {
      Bitmap large(400, 300);
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) large.ScanLine(y)[3 * x + 1] = static_cast<std::uint8_t>(x > 100 ? 250 : 10);
      WriteFileBytes(path, EncodeBitmapFile(large));
      inputs.emplace_back(path);
    } else {
      WriteFileBytes(path, n == 41 ? std::string("BM not a picture") : CharacterFile(n));
      inputs.emplace_back(path);
    }
  }
  return inputs;
}

// What the batch gives, an outcome a line: its record, or what it stands for.
std::vector<std::string> Outcomes(const TempDir& dir, const BatchSettings& settings) {
  BatchInputs inputs(Inputs(dir), {});
  std::vector<std::string> lines;
  MeasureBatch(inputs, settings, [&](BatchOutcome& outcome) {
    lines.push_back(outcome.repeat ? "repeat " + outcome.record.path : JsonLine(outcome.record));
  });
  return lines;
}

TEST(BatchWindows, EveryOutcomeComesOnceInInputOrderAsThePictureAloneGivesIt) {
  TempDir dir;
  const std::vector<PictureStep> usual = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  // Each picture measured alone, in order, on a fresh workspace.
  std::vector<std::string> expected;
  BatchInputs alone(Inputs(dir), {});
  while (auto input = alone.Next()) {
    auto ws = Workspace::Create();
    expected.push_back(input->repeat ? "repeat " + input->path : JsonLine(MeasureInput(*input, usual, *ws)));
  }
  ASSERT_EQ(expected.size(), 70u);
  struct Case {
    unsigned jobs;
    bool featureFiles;  // a window of one picture, its workspace handed over
  };
  const Case cases[] = {{1, false}, {2, false}, {3, false}, {7, false}, {2, true}};
  for (const auto& [jobs, featureFiles] : cases) {
    BatchSettings settings;
    settings.road = usual;
    settings.jobs = jobs;
    if (featureFiles) settings.featureFolder = (dir / ("features" + std::to_string(jobs))).string();
    EXPECT_EQ(Outcomes(dir, settings), expected) << jobs << " workers" << (featureFiles ? ", feature files" : "");
  }
}

// What the writer's callback throws stops the run: no outcome is given after
// it, though the workers held whole windows of pictures.
TEST(BatchWindows, WhatTheWriterThrowsStopsTheRunAtThatOutcome) {
  TempDir dir;
  BatchSettings settings;
  settings.road = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  settings.jobs = 2;
  BatchInputs inputs(Inputs(dir), {});
  int given = 0;
  EXPECT_THROW(MeasureBatch(inputs, settings,
                            [&](BatchOutcome&) {
                              if (++given == 5) throw std::runtime_error("stop");
                            }),
               std::runtime_error);
  EXPECT_EQ(given, 5);
}

// A worker that finds the window full waits until a whole window's room has
// come free. Woken for each place the writer freed, it took one picture at a
// time, and a fast road over a container's samples paid a wake-up for each.
TEST(BatchWindows, AWorkerWaitsForRoomForAllItAsks) {
  TempDir dir;
  BatchInputs inputs(Inputs(dir), {});
  OrderedWork<std::size_t> work(inputs, 8);
  std::vector<std::pair<std::size_t, std::size_t>> done;
  for (int take = 0; take < 2; ++take) {
    auto pictures = work.Take(4);
    ASSERT_EQ(pictures.size(), 4u);
    for (const auto& picture : pictures) done.emplace_back(picture.first, picture.first);
  }
  work.Put(done);
  std::atomic<std::size_t> taken = 0;
  std::jthread worker([&] { taken = work.Take(4).size(); });
  for (std::size_t place = 0; place < 4; ++place) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time enough for a woken worker to take
    EXPECT_EQ(taken, 0u) << "took with room for " << place << " pictures";
    ASSERT_EQ(work.NextInOrder(), place);
  }
  worker.join();
  EXPECT_EQ(taken, 4u);
}

}  // namespace
}  // namespace charcell
