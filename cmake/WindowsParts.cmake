# The parts of the Windows build beside the module and the platform libraries.
