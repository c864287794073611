// A clean simulation per test, on the manual clock, with small helpers that
// speak to the receivers through the hidapi calls only.
#pragma once

#include "gysim.h"

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gysim::Reset();
    gysim::UseManualClock();
  }
  void TearDown() override {
    for (hid_device* dev : open_) hid_close(dev);
    gysim::Reset();
  }

  // Adds a receiver with the given path and name and opens it, non-blocking.
  hid_device* AddAndOpen(const std::string& path, const std::string& name = "Stick") {
    gysim::ReceiverConfig config;
    config.path = path;
    config.name = name;
    EXPECT_TRUE(gysim::AddReceiver(config));
    return Open(path);
  }

  hid_device* Open(const std::string& path) {
    hid_device* dev = hid_open_path(path.c_str());
    if (dev != nullptr) {
      hid_set_nonblocking(dev, 1);
      open_.push_back(dev);
    }
    return dev;
  }

  // Writes report id 0, then the given command and argument bytes, zero-filled to 39.
  static int Send(hid_device* dev, std::initializer_list<std::uint8_t> commandAndArguments) {
    Bytes report(gysim::kReportLength, 0);
    std::copy(commandAndArguments.begin(), commandAndArguments.end(), report.begin() + 1);
    return hid_write(dev, report.data(), report.size());
  }

  static int SendBytes(hid_device* dev, const Bytes& commandAndArguments) {
    Bytes report(gysim::kReportLength, 0);
    std::copy(commandAndArguments.begin(), commandAndArguments.end(), report.begin() + 1);
    return hid_write(dev, report.data(), report.size());
  }

  // Every input report waiting now, each cut to what hid_read returned.
  static std::vector<Bytes> ReadAll(hid_device* dev) {
    std::vector<Bytes> reports;
    for (;;) {
      Bytes buffer(64, 0xEE);
      const int n = hid_read(dev, buffer.data(), gysim::kReportLength);
      if (n <= 0) return reports;
      buffer.resize(n);
      reports.push_back(buffer);
    }
  }

  // The one report waiting; fails the test when there is not exactly one.
  static Bytes ReadOne(hid_device* dev) {
    const std::vector<Bytes> reports = ReadAll(dev);
    EXPECT_EQ(reports.size(), 1u);
    return reports.empty() ? Bytes(gysim::kReportLength, 0) : reports.front();
  }

  static std::string TextAt(const Bytes& report, std::size_t offset) {
    std::string text;
    for (std::size_t i = offset; i < report.size() && report[i] != 0; ++i) text += static_cast<char>(report[i]);
    return text;
  }

 private:
  std::vector<hid_device*> open_;
};
