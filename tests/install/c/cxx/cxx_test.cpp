// A C++ test of the C project, here only to enable C++ in this folder.
int main() {
    return 0;
}
