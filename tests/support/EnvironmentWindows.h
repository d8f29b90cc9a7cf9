// setenv and unsetenv for the Windows build's tests, whose C library (MinGW's) has neither.
#pragma once

extern "C" {
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
}
