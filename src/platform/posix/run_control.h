// The run's failure path, for the services whose calls return no status.
#pragma once

namespace posix_run {

// A device error met by the screen (a hung-up terminal): the run's failure,
// as a fault signal is; it does not return once the failure trap is set.
void device_failed();

// A device error that the console services report ends the run in the
// failure line: from here on no signal cuts into it.
void hold_signals_for_failure();

} // namespace posix_run
