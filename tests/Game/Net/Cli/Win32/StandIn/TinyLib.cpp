// TinyLib: the tests' smallest library, standing for the optional libraries the client installs from its archive.
#define TINYLIB_EXPORT extern "C" __declspec(dllexport)

// Lets a test see which copy it loaded answered.
TINYLIB_EXPORT int TinyLibAnswer () {
    return 42;
}
