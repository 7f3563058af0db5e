#pragma once
// Files for the tests that write them: a fresh directory under the system's
// temporary directory, and a whole file read back.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Creates a new directory named varnoth_<tag>_XXXXXX (the X's made unique)
// and returns its path, or "" when it could not be made. The caller removes
// it with std::filesystem::remove_all.
inline std::string make_temp_dir(const char* tag) {
    std::string templ =
        (std::filesystem::temp_directory_path() / (std::string("varnoth_") + tag + "_XXXXXX")).string();
    const char* made = mkdtemp(templ.data());
    return made != nullptr ? std::string(made) : std::string();
}

// The whole content of a file ("" when it cannot be read).
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
