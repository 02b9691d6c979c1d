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

# The tests that run `cmake --install` of this build tree: each install writes the build's
# install_manifest.txt, which uninstall reads, so they run one at a time.
foreach(build dos os2)
  set_tests_properties(
    ${build}.Install.BothBuildsOnPathEachWithItsOwnZorvaDat
    ${build}.Install.UninstallRemovesWhatTheInstallLaidOut
    ${build}.Completion.EveryShellOffersWhatTheHelpLists
    PROPERTIES RESOURCE_LOCK zorva-install-manifest)
endforeach()
