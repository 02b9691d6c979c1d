# Tests that hold a run at one of its writes and must catch it inside a step. When more
# tests run than there are cores, the run often gets past the step before the hold lands,
# so scripts/test runs these after the others, one per core (ctest -L one-per-core).
# ctest includes this after the tests the binaries list.
foreach(build dos os2)
  set_tests_properties(
    ${build}.RunsMeet.ARunKilledWhileItChangesTheFilesStopsTheNextOne
    ${build}.ToolUndo.PutsBackARunKilledInTheImportLoop
    PROPERTIES LABELS one-per-core)
endforeach()
