// A shared library that is not an application module: it lacks the entry points.
extern "C" int engine_test_not_a_module() {
    return 1;
}
