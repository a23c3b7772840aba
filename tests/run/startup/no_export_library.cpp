// A library without the pre-graphics export, for the options tests.
extern "C" double SomethingElse() {
    return 0;
}
