#include "startup/startup.h"

// Console subsystem, wide entry point (-municode); the command line is not used.
int wmain() {
    return kestrova::run_host();
}
