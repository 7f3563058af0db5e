#pragma once
// In-process tests of the pre-parser and the executor: a new game on small
// hash tables, the logs in a fresh directory, every control flag and the
// mailbox at their start values, release 1.58. The test thread plays both
// sides of the mailbox: it posts lines (as the input thread would) and runs
// the executor's poll (as the main thread would).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "board/release.h"
#include "board/stored_positions.h"
#include "game/command_executor.h"
#include "game/command_mailbox.h"
#include "game/command_parser.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "search/search_control.h"
#include "tests/game/command_state.h"
#include "tests/support.h"
#include "tests/temp_files.h"

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = begin_game_test("commands");
        ASSERT_FALSE(dir.empty());
        reset_flags();
        new_game();
    }
    void TearDown() override {
        reset_flags();
        free_game_history();
        end_game_test(dir);
    }

    static void reset_flags() { reset_command_state(); }

    // Pre-parses `line` as the input thread does (through the posting
    // routine) and returns what it sent to standard output; *posted gets
    // parse_command's answer.
    std::string post(const std::string& line, int* posted = nullptr) {
        struct context {
            const std::string* line;
        } ctx{&line};
        testing::internal::CaptureStdout();
        const int r = post_command(
            [](void* c) {
                std::memset(command_text, 0, sizeof command_text);
                std::strncpy(command_text, static_cast<context*>(c)->line->c_str(), sizeof command_text - 1);
                return parse_command();
            },
            &ctx, POST_TRY);
        const std::string out = testing::internal::GetCapturedStdout();
        if (posted != nullptr) *posted = r;
        return out;
    }

    // Posts `line` and runs the executor's poll once; returns what went to
    // standard output from both.
    std::string run(const std::string& line) {
        std::string out = post(line);
        testing::internal::CaptureStdout();
        check_input();
        return out + testing::internal::GetCapturedStdout();
    }

    std::string log(const char* name) const { return read_file(dir + "/" + name); }
    void clear_log(const char* name) const { std::filesystem::remove(dir + "/" + name); }

    std::string dir;
};
