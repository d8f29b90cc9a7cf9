// Keeps the standard streams' numbers taken, so that no connection or file the program opens gets one, and
// a stream that has gone away from killing the program.
#pragma once

// Opens each of fds 0, 1 and 2 that is closed on /dev/null. Called first thing at start-up, before SDL or
// anything else opens a file: a display connection that became fd 2 would receive every error message.
void OpenClosedStandardStreams();

// A write to a closed pipe or socket (stderr piped into `head`, which has ended) then fails with EPIPE
// instead of ending the program with SIGPIPE: nothing the program writes is worth its life. Called at
// start-up.
void IgnoreBrokenPipes();
