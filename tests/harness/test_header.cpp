// Compiled only so that the build makes the test programs' precompiled header.
