// End-to-end checks of the real `nds` process: its exit status, and that it
// streams standard input instead of waiting for its end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/NdsCli.h"

extern char** environ;

#ifndef NDS_EXECUTABLE
#error "NDS_EXECUTABLE must name the built nds program"
#endif

namespace {

// Starts nds with the given arguments and standard streams; returns its pid.
pid_t Spawn(const std::vector<std::string>& args, int stdinFd, int stdoutFd,
            const std::vector<int>& closeInChild = {}) {
    std::vector<char*> argv;
    std::string program = NDS_EXECUTABLE;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (const int fd : closeInChild) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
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

    std::string dir_;
};

TEST_F(NdsExecutable, exit_status_of_the_process) {
    struct Case {
        std::vector<std::string> Args;
        int Status;
    };
    const Case cases[] = {
        {{"1180"}, NdsExitSuccess},
        {{"--format", "tsv", "1180", "100"}, NdsExitSuccess},
        {{"1180", "abc"}, NdsExitAmountFailed},
        {{"--format", "json", "1e400"}, NdsExitAmountFailed},
        {{"--rate", "101", "1180"}, NdsExitUsage},
        {{"--decimal-separator", "5", "1180"}, NdsExitUsage},
        {{"--version"}, NdsExitSuccess},
        {{"--help"}, NdsExitSuccess},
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
    EXPECT_EQ(Wait(pid), NdsExitAmountFailed);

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
    EXPECT_EQ(Wait(pid), NdsExitAmountFailed);
    EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 3) << received;
}

}  // namespace
