# After a ctest run, from its log (BUILD/Testing/Temporary/LastTest.log):
# each test that was skipped, with its reason, and each that failed before
# it passed on ctest's second run (--repeat until-pass:2).
/^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[^:]*: /, "", name) }
skipped { print "skipped " name ": " $0; skipped = 0 }
/ Skipped$/ { skipped = 1 }
/^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[^:]*: /, "", test) }
/^Test Failed[.]$/ { failed[test] = 1 }
/^Test Passed[.]$/ && failed[test] { print "passed on its second run: " test; delete failed[test] }
