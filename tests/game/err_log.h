#pragma once
// Reading back the error log: the texts that log_error wrote to err.1, in
// order, without their time stamp lines and the "-- perror(): ... -- "
// wrapper (so "make_move() 01\n").

#include <regex>
#include <string>
#include <vector>

#include "tests/temp_files.h"

inline std::vector<std::string> logged_traces(const std::string& dir) {
    static const std::regex stamp("===> [0-9:.]+ <===\n");
    const std::string log = std::regex_replace(read_file(dir + "/err.1"), stamp, "");
    const std::string wrapper = "-- perror(): ";
    std::vector<std::string> texts;
    size_t at = log.find(wrapper);
    while (at != std::string::npos) {
        const size_t next = log.find(wrapper, at + wrapper.size());
        std::string entry = log.substr(at + wrapper.size(), next == std::string::npos ? std::string::npos : next - at - wrapper.size());
        const size_t text = entry.find(" -- ");
        entry = text == std::string::npos ? entry : entry.substr(text + 4);
        if (!entry.empty() && entry.back() == ' ') entry.pop_back();
        texts.push_back(entry);
        at = next;
    }
    return texts;
}
