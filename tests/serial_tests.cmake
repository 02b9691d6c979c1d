# Tests that hold a run at one of its writes and must catch it inside a step. Beside other
# tests on a busy machine the run often gets past the step before the hold lands, so ctest
# runs them alone. ctest includes this after the tests the binaries list.
foreach(build dos os2)
  set_tests_properties(
    ${build}.RunsMeet.ARunKilledWhileItChangesTheFilesStopsTheNextOne
    ${build}.ToolUndo.PutsBackARunKilledInTheImportLoop
    PROPERTIES RUN_SERIAL TRUE)
endforeach()
