// End-to-end checks of the real `nds` process: its exit status, and that it
// streams standard input instead of waiting for its end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LineReader.h"
#include "cli/NdsCli.h"

extern char** environ;

#ifndef NDS_EXECUTABLE
#error "NDS_EXECUTABLE must name the built nds program"
#endif
#ifndef NDS_SHARED_CASES
#error "NDS_SHARED_CASES must name tests/data/cases.json"
#endif

namespace {

// The command that starts nds: in a cross build the emulator and its
// arguments come first (NDS_EXECUTABLE_LAUNCHER), since without a binfmt
// registration the kernel cannot run the target's executable by itself.
std::vector<std::string> NdsCommand(const std::vector<std::string>& args) {
    std::vector<std::string> command = {
#ifdef NDS_EXECUTABLE_LAUNCHER
        NDS_EXECUTABLE_LAUNCHER,
#endif
        NDS_EXECUTABLE};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// Starts nds with the given arguments and standard streams; returns its pid.
// stderrFd -1 sends standard error to /dev/null; a negative stdoutFd closes
// standard output. environment, when given, replaces the test's own.
pid_t Spawn(const std::vector<std::string>& args, int stdinFd, int stdoutFd,
            const std::vector<int>& closeInChild = {}, int stderrFd = -1,
            const std::vector<std::string>* environment = nullptr) {
    std::vector<std::string> command = NdsCommand(args);
    const std::string& program = command.front();
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& arg : command) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environmentCopy;
    std::vector<char*> envp;
    if (environment != nullptr) {
        environmentCopy = *environment;
        for (std::string& variable : environmentCopy) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    }
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    }
    if (stderrFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    for (const int fd : closeInChild) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                                  environment != nullptr ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << "cannot start " << program;
    return error == 0 ? pid : -1;
}

// Waits for the process and returns its exit status, or -1 when it did not
// exit normally (a crash).
int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NdsExecutable : public ::testing::Test {
protected:
    void SetUp() override {
        // A child that dies early must fail the test, not kill it by SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        dir_ = ::testing::TempDir();
    }

    std::string TempPath(const std::string& name) const {
        return dir_ + "nds_cli_test_" + std::to_string(getpid()) + "_" + name;
    }

    // How the child's standard output is set up.
    enum class Output { File, Full, Closed };

    struct Finished {
        int Status = -1;
        std::string Out;
        std::string Err;
    };

    // Runs nds to its end with standard input from stdinFd (closed when
    // negative); standard output and standard error are collected in files.
    Finished Run(const std::vector<std::string>& args, int stdinFd, Output output = Output::File,
                 const std::vector<std::string>* environment = nullptr) const {
        const std::string outPath = TempPath("run.out");
        const std::string errPath = TempPath("run.err");
        int out = -1;
        if (output == Output::File) {
            out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        } else if (output == Output::Full) {
            out = open("/dev/full", O_WRONLY);
        }
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Finished finished;
        if (err >= 0 && (out >= 0 || output == Output::Closed)) {
            finished.Status = Wait(Spawn(args, stdinFd, out, {}, err, environment));
        }
        if (out >= 0) {
            close(out);
        }
        if (err >= 0) {
            close(err);
        }
        finished.Out = output == Output::File ? ReadFile(outPath) : "";
        finished.Err = ReadFile(errPath);
        std::remove(outPath.c_str());
        std::remove(errPath.c_str());
        return finished;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string dir_;
};

// Splits output into lines; the last one must end in "\n" too.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "output does not end in a newline";
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> FieldsOf(const std::string& row) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = row.find('\t', start);
        fields.push_back(row.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return fields;
        }
        start = end + 1;
    }
}

TEST_F(NdsExecutable, exit_status_of_the_process) {
    struct Case {
        std::vector<std::string> Args;
        int Status;
    };
    const Case cases[] = {
        {{"1180"}, nds::cli::NdsExitSuccess},
        {{"--format", "tsv", "1180", "100"}, nds::cli::NdsExitSuccess},
        {{"1180", "abc"}, nds::cli::NdsExitAmountFailed},
        {{"--format", "json", "1e400"}, nds::cli::NdsExitAmountFailed},
        {{"--rate", "101", "1180"}, nds::cli::NdsExitUsage},
        {{"--decimal-separator", "5", "1180"}, nds::cli::NdsExitUsage},
        {{"--version"}, nds::cli::NdsExitSuccess},
        {{"--help"}, nds::cli::NdsExitSuccess},
        {{"-.5"}, nds::cli::NdsExitSuccess},
        {{"-h5"}, nds::cli::NdsExitUsage},
        {{"---format", "tsv", "1"}, nds::cli::NdsExitUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const int devNullIn = open("/dev/null", O_RDONLY);
        const int devNullOut = open("/dev/null", O_WRONLY);
        ASSERT_GE(devNullIn, 0);
        ASSERT_GE(devNullOut, 0);
        const pid_t pid = Spawn(c.Args, devNullIn, devNullOut);
        close(devNullIn);
        close(devNullOut);
        EXPECT_EQ(Wait(pid), c.Status);
    }
}

TEST_F(NdsExecutable, large_stdin_file_gives_one_row_per_line) {
    constexpr int Count = 200000;
    constexpr int BadLine = 123457;
    const std::string inputPath = TempPath("in.txt");
    const std::string outputPath = TempPath("out.tsv");
    {
        std::ofstream input(inputPath, std::ios::binary);
        for (int i = 1; i <= Count; ++i) {
            input << (i == BadLine ? std::string("bad") : std::to_string(i) + ",5") << "\r\n";
        }
    }
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    const pid_t pid = Spawn({"--format", "tsv", "--decimal-separator", ","}, in, out);
    close(in);
    close(out);
    EXPECT_EQ(Wait(pid), nds::cli::NdsExitAmountFailed);

    std::ifstream output(outputPath, std::ios::binary);
    std::string line;
    std::getline(output, line);
    EXPECT_EQ(line, "input\tgross\tgross_words\tnet\tnet_words\tvat\tvat_words\terror");
    int rows = 0;
    while (std::getline(output, line)) {
        ++rows;
        if (rows == BadLine) {
            EXPECT_EQ(line, "bad\t\t\t\t\t\t\tНеверный формат входных данных!");
        } else if (rows == 1 || rows == Count) {
            const std::string input = std::to_string(rows) + ",5";
            EXPECT_EQ(line.substr(0, line.find('\t', input.size() + 1)),
                      input + "\t" + std::to_string(rows) + ",50");
            EXPECT_EQ(line.back(), '\t') << "error field must be empty";
        }
    }
    EXPECT_EQ(rows, Count);
    std::remove(inputPath.c_str());
    std::remove(outputPath.c_str());
}

// Reads from fd until `text` has arrived or the guard expires; the guard only
// keeps a broken build from hanging the suite.
std::string ReadUntil(int fd, const std::string& text, std::string received = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    while (received.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd waitFor{fd, POLLIN, 0};
        if (poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

TEST_F(NdsExecutable, answers_each_line_before_stdin_ends) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t pid = Spawn({"--format", "tsv", "--decimal-separator", ","}, toChild[0],
                            fromChild[1], {toChild[1], fromChild[0]});
    close(toChild[0]);
    close(fromChild[1]);

    // The input stays open: a result that only appeared at the end of the
    // input would never arrive here.
    ASSERT_EQ(write(toChild[1], "1180\n", 5), 5);
    std::string received = ReadUntil(fromChild[0], "копеек\t\n");
    EXPECT_NE(received.find("\n1180\t1180,00\t"), std::string::npos) << received;

    ASSERT_EQ(write(toChild[1], "abc\n", 4), 4);
    received = ReadUntil(fromChild[0], "данных!\n", received);
    EXPECT_NE(received.find("\nabc\t\t\t\t\t\t\tНеверный формат входных данных!\n"),
              std::string::npos)
        << received;

    close(toChild[1]);
    received = ReadUntil(fromChild[0], "\x01", received);  // read to the end
    close(fromChild[0]);
    EXPECT_EQ(Wait(pid), nds::cli::NdsExitAmountFailed);
    EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 3) << received;
}

// Files in /proc report a size of 0 whatever they hold, and hand out their
// content a page at a time: a reader that trusts the size or the first short
// read stops early. The command line of a child is such a file, with a line
// for each number.
TEST_F(NdsExecutable, reads_a_proc_file_to_its_end_whatever_size_it_reports) {
    constexpr int Count = 20000;
    std::string lines;
    for (int i = 1; i <= Count; ++i) {
        lines += (i > 1 ? "\n" : "") + std::to_string(i);
    }
    std::string seconds = "60";
    char* childArgv[] = {lines.data(), seconds.data(), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, childArgv, environ), 0);
    const std::string path = "/proc/" + std::to_string(child) + "/cmdline";
    const int in = open(path.c_str(), O_RDONLY);
    struct stat status {};
    const bool opened = in >= 0 && fstat(in, &status) == 0;
    const Finished run = opened ? Run({"--format", "tsv"}, in) : Finished{};
    if (in >= 0) {
        close(in);
    }
    kill(child, SIGKILL);
    Wait(child);
    ASSERT_TRUE(opened) << path;
    ASSERT_LT(status.st_size, static_cast<off_t>(lines.size())) << "not a short-sized file";

    EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
    const std::vector<std::string> rows = LinesOf(run.Out);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Count) + 1);
    for (int i = 1; i < Count; ++i) {
        ASSERT_EQ(FieldsOf(rows[static_cast<std::size_t>(i)])[0], std::to_string(i));
    }
    // The arguments end in NULs: the last line is the last number, then "60".
    EXPECT_EQ(FieldsOf(rows.back())[0], std::to_string(Count) +
                                            "\\0"
                                            "60\\0");
}

TEST_F(NdsExecutable, standard_input_that_cannot_be_read_stops_the_run_with_status_3) {
    const int directory = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    for (const char* format : {"tsv", "json", "text"}) {
        SCOPED_TRACE(format);
        const Finished fromDirectory = Run({"--format", format}, directory);
        EXPECT_EQ(fromDirectory.Status, nds::cli::NdsExitStopped);
        EXPECT_EQ(fromDirectory.Out, "");
        EXPECT_EQ(fromDirectory.Err, "nds: cannot read standard input: Is a directory\n");

        const Finished closed = Run({"--format", format}, -1);
        EXPECT_EQ(closed.Status, nds::cli::NdsExitStopped);
        EXPECT_EQ(closed.Out, "");
        EXPECT_EQ(closed.Err, "nds: cannot read standard input: Bad file descriptor\n");
    }
    close(directory);
}

TEST_F(NdsExecutable, output_that_cannot_be_written_fails_for_help_and_version_too) {
    struct Case {
        std::vector<std::string> Args;
        Output Where;
        std::string Err;
    };
    const Case cases[] = {
        {{"--help"}, Output::Full, "nds: the help could not be written\n"},
        {{"--help"}, Output::Closed, "nds: the help could not be written\n"},
        {{"--version"}, Output::Full, "nds: the version could not be written\n"},
        {{"--version"}, Output::Closed, "nds: the version could not be written\n"},
        {{"1180"}, Output::Full, "nds: the results could not be written\n"},
        {{"--format", "json", "1180"}, Output::Closed, "nds: the results could not be written\n"},
    };
    const int devNull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const Finished run = Run(c.Args, devNull, c.Where);
        EXPECT_EQ(run.Status, nds::cli::NdsExitAmountFailed);
        EXPECT_EQ(run.Err, c.Err);
    }
    close(devNull);
}

// The limit is put on the running process once it has answered its first
// line, a few MiB above what it holds then: enough to read and normalise a
// line at the cap, not enough for its row (six bytes for each \x01 in JSON,
// two for each tab in TSV). The row must not reach the output in part, nor
// the lines after it at all.
TEST_F(NdsExecutable, when_memory_runs_out_rows_are_whole_and_the_run_stops_with_status_3) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory; no address-space limit "
                    "can be put on it. The normal build runs this test.";
#elif defined(NDS_EXECUTABLE_LAUNCHER)
    GTEST_SKIP() << "Run under qemu-user, this test cannot limit nds: qemu does not pass an "
                    "address-space limit on to the kernel, where it would bind the emulator "
                    "itself. The native build runs this test.";
#else
    struct Case {
        const char* Format;
        char Fill;
        std::string FirstRowEnd;
    };
    const Case cases[] = {
        {"json", '\x01', "\"words\":\"сто восемьдесят рублей 00 копеек\"}}\n"},
        {"tsv", '\t', "\t180,00\tсто восемьдесят рублей 00 копеек\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        int toChild[2];
        int fromChild[2];
        ASSERT_EQ(pipe(toChild), 0);
        ASSERT_EQ(pipe(fromChild), 0);
        const std::string errPath = TempPath("oom.err");
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(err, 0);
        const pid_t pid = Spawn({"--format", c.Format, "--decimal-separator", ","}, toChild[0],
                                fromChild[1], {toChild[1], fromChild[0]}, err);
        close(toChild[0]);
        close(fromChild[1]);
        close(err);

        ASSERT_EQ(write(toChild[1], "1180\n", 5), 5);
        const std::string firstRow = ReadUntil(fromChild[0], c.FirstRowEnd);
        ASSERT_NE(firstRow.find(c.FirstRowEnd), std::string::npos) << firstRow;

        std::ifstream statusFile("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        rlim_t size = 0;
        while (std::getline(statusFile, line)) {
            if (line.rfind("VmSize:", 0) == 0) {
                size = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
            }
        }
        ASSERT_GT(size, 0u);
        // The line and its normalised copy take 2 MiB of it; the row would
        // take 2 more in TSV, 6 in JSON.
        constexpr rlim_t Headroom = rlim_t{3} * 1024 * 1024;
        const rlimit limit{size + Headroom, size + Headroom};
        ASSERT_EQ(prlimit(pid, RLIMIT_AS, &limit, nullptr), 0);

        // nds may stop before it has read all this; the pipe then breaks.
        const std::string rest = std::string(nds::cli::MaxLineBytes, c.Fill) + "\n1180\n5\n";
        for (std::size_t written = 0; written < rest.size();) {
            const ssize_t n = write(toChild[1], rest.data() + written, rest.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        close(toChild[1]);
        const std::string output = ReadUntil(fromChild[0], "\x01", firstRow);  // to the end
        close(fromChild[0]);
        EXPECT_EQ(Wait(pid), nds::cli::NdsExitStopped);
        EXPECT_EQ(output, firstRow);
        EXPECT_EQ(ReadFile(errPath), "nds: stopped at input line 2: out of memory\n");
        std::remove(errPath.c_str());
    }
#endif
}

#ifdef NDS_TEST_LOCALES
// Locales compiled for the test whose radix character would read as part of
// a number, and one with "," in KOI8-R, which shows that the locale is read at
// all and that the output stays UTF-8 in another character set.
TEST_F(NdsExecutable, a_locale_radix_that_is_part_of_a_number_falls_back_to_a_point) {
    struct Case {
        std::string Locale;
        std::string Gross;
    };
    const Case cases[] = {
        {"radix-5", "1180.50"},
        {"radix-e", "1180.50"},
        {"radix-plus", "1180.50"},
        {"radix-minus", "1180.50"},
        {"radix-comma.KOI8-R", "1180,50"},
    };
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("LC_", 0) != 0 && text.rfind("LANG", 0) != 0 &&
            text.rfind("LOCPATH=", 0) != 0 && text.rfind("LSAN_OPTIONS=", 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.emplace_back("LOCPATH=" NDS_TEST_LOCALES);
    environment.emplace_back("LSAN_OPTIONS=suppressions=" NDS_LSAN_LOCPATH_SUPPRESSIONS);
    const int devNull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Locale);
        std::vector<std::string> withLocale = environment;
        withLocale.push_back("LC_ALL=" + c.Locale);
        const Finished run = Run({"--format", "tsv", "1180,5"}, devNull, Output::File, &withLocale);
        EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess) << run.Err;
        const std::vector<std::string> rows = LinesOf(run.Out);
        ASSERT_EQ(rows.size(), 2u);
        const std::vector<std::string> fields = FieldsOf(rows[1]);
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[1], c.Gross);
        EXPECT_EQ(fields[2], "одна тысяча сто восемьдесят рублей 50 копеек");
    }
    close(devNull);
}
#endif

// The table that every front end answers alike, through the real program.
TEST_F(NdsExecutable, answers_the_shared_table_of_cases) {
    std::ifstream file(NDS_SHARED_CASES);
    ASSERT_TRUE(file) << NDS_SHARED_CASES;
    const nlohmann::json table = nlohmann::json::parse(file);
    ASSERT_GE(table.at("cases").size(), 10u);
    const int devNull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    for (const nlohmann::json& c : table.at("cases")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        std::vector<std::string> args = {"--format",
                                         "tsv",
                                         "--decimal-separator",
                                         ",",
                                         "--from",
                                         c.at("direction").get<std::string>(),
                                         "--rate",
                                         std::to_string(c.at("rate").get<int>()),
                                         "--style",
                                         c.at("style").get<std::string>()};
        if (!c.at("rounding").is_null()) {
            args.insert(args.end(), {"--rounding", c.at("rounding").get<std::string>()});
        }
        args.insert(args.end(), {"--", c.at("input").get<std::string>()});
        const Finished run = Run(args, devNull);
        EXPECT_EQ(run.Status, nds::cli::NdsExitSuccess) << run.Err;
        const std::vector<std::string> rows = LinesOf(run.Out);
        ASSERT_EQ(rows.size(), 2u) << run.Out;
        const std::vector<std::string> fields = FieldsOf(rows[1]);
        ASSERT_EQ(fields.size(), 8u) << rows[1];
        std::size_t field = 1;
        for (const char* amount : {"gross", "net", "vat"}) {
            EXPECT_EQ(fields[field++], c.at(amount).at(0).get<std::string>()) << amount;
            EXPECT_EQ(fields[field++], c.at(amount).at(1).get<std::string>()) << amount;
        }
        EXPECT_EQ(fields[7], "");
    }
    close(devNull);
}

// Runs a command found on PATH with standard input from /dev/null and
// standard error into errPath; returns its exit status, -1 when it could not
// start or did not exit.
int RunCommand(const std::vector<std::string>& command, const std::string& errPath) {
    std::vector<std::string> copy = command;
    std::vector<char*> argv;
    argv.reserve(copy.size() + 1);
    for (std::string& arg : copy) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? Wait(pid) : -1;
}

// A full disk of its own: a tmpfs of 1 MiB, mounted in a user and mount
// namespace that ends with the shell in it, so that nothing is left mounted
// whatever happens. nds runs in the shell script `body` with standard output
// into $DISK/out; the file is copied out before the namespace ends, and nds's
// exit status written to $STATUS.
TEST_F(NdsExecutable, a_full_disk_keeps_whole_rows_and_cuts_the_half_one_off) {
    const std::string disk = TempPath("disk");
    const std::string inPath = TempPath("disk.in");
    const std::string outPath = TempPath("disk.out");
    const std::string statusPath = TempPath("disk.status");
    const std::string errPath = TempPath("disk.err");
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    const auto inDisk = [&](const std::string& body, const std::vector<std::string>& ndsArgs) {
        std::vector<std::string> command = {
            "unshare",
            "--user",
            "--map-root-user",
            "--mount",
            "--",
            "sh",
            "-c",
            "DISK=$1 IN=$2 OUT=$3 STATUS=$4; shift 4\n"
            "mount -t tmpfs -o size=1m tmpfs \"$DISK\" || exit 125\n" +
                body + "\ncat \"$DISK/out\" >\"$OUT\"",
            "sh",
            disk,
            inPath,
            outPath,
            statusPath};
        for (const std::string& arg : NdsCommand(ndsArgs)) {
            command.push_back(arg);
        }
        return RunCommand(command, errPath);
    };
    const int probe = inDisk(": >\"$DISK/out\"", {});
    if (probe != 0) {
        const std::string why = ReadFile(errPath);
        rmdir(disk.c_str());
        GTEST_SKIP() << "No tmpfs of our own: user and mount namespaces are not allowed here ("
                     << (why.empty() ? "unshare exited with " + std::to_string(probe) : why)
                     << "). The test needs them to fill a disk.";
    }

    // Some 4 MB of rows, bad ones among them.
    {
        std::ofstream input(inPath, std::ios::binary);
        for (int i = 1; i <= 10000; ++i) {
            input << (i % 41 == 0 ? std::string("x") : std::to_string(i * 7919) + ",25") << "\n";
        }
    }
    struct Case {
        std::string Format;
        std::string Body;
        std::string Before;  // what the file held before nds's output
        std::string After;   // what the shell wrote after it
    };
    const std::string plain = R"("$@" <"$IN" >"$DISK/out"; echo $? >"$STATUS")";
    const Case cases[] = {
        {"tsv", plain, "", ""},
        {"json", plain, "", ""},
        {"text", plain, "", ""},
        // O_APPEND: what was there stays.
        {"tsv", R"(printf 'before\n' >"$DISK/out"; "$@" <"$IN" >>"$DISK/out"; echo $? >"$STATUS")",
         "before\n", ""},
        // The shell's offset is nds's: it goes on from the cut, not from
        // where the half row ended, which would leave zero bytes between.
        {"tsv", R"({ "$@" <"$IN"; echo $? >"$STATUS"; printf 'after\n'; } >"$DISK/out")", "",
         "after\n"},
    };
    const int in = open(inPath.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format + ": " + c.Body);
        ASSERT_EQ(lseek(in, 0, SEEK_SET), 0);
        const Finished whole = Run({"--format", c.Format}, in);
        ASSERT_GT(whole.Out.size(), std::size_t{2} << 20);

        std::remove(outPath.c_str());
        EXPECT_EQ(inDisk(c.Body, {"--format", c.Format}), 0);
        // In text the bad lines' messages come first.
        const std::string err = ReadFile(errPath);
        EXPECT_TRUE(err.ends_with("nds: the results could not be written\n")) << err;
        EXPECT_EQ(ReadFile(statusPath), "1\n");
        std::string out = ReadFile(outPath);
        ASSERT_GT(out.size(), c.Before.size() + c.After.size());
        EXPECT_EQ(out.substr(0, c.Before.size()), c.Before);
        EXPECT_EQ(out.substr(out.size() - c.After.size()), c.After);
        out = out.substr(c.Before.size(), out.size() - c.Before.size() - c.After.size());
        // Nearly the whole disk, and whole rows only: a line feed last, and in
        // text a block's last, which the blank line before the next follows.
        EXPECT_GT(out.size(), 1000000u);
        ASSERT_LT(out.size(), whole.Out.size());
        EXPECT_TRUE(out == whole.Out.substr(0, out.size())) << "not the output's start";
        EXPECT_EQ(out.back(), '\n');
        if (c.Format == "text") {
            EXPECT_EQ(whole.Out[out.size()], '\n');
        }
    }
    close(in);
    for (const std::string& path : {inPath, outPath, statusPath, errPath}) {
        std::remove(path.c_str());
    }
    rmdir(disk.c_str());
}

}  // namespace
