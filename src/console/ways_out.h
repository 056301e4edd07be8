// The two ways out of a run that the console services take: a failure, and
// the end of redirected input. The speed test supplies both.
#pragma once

[[noreturn]] void raise_failure(); // enters the failure trap
[[noreturn]] void end_program();   // puts back what the start changed and exits with 0
