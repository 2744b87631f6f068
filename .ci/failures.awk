# Prints, from ctest's LastTest.log, what each failed test said on failing: its failure lines
# with the few lines after each, then the last lines it printed. The whole output is in the log
# above; this is the summary at the end of a red run.
/^[0-9]+\/[0-9]+ Testing: / { name = $3; n = 0; inOutput = 0; next }
name == "" { next }
/^Output:$/ { inOutput = 1; getline; next }
/^<end of output>$/ { inOutput = 0; next }
inOutput { out[++n] = $0; next }
/^Test Passed\./ { name = ""; next }
/^Test Failed\./ {
    print "==== " name
    shown = 0
    for (i = 1; i <= n && shown < 60; ++i)
        if (out[i] ~ /: Failure$|^\[  FAILED  \]|Segmentation|Abort|terminate called|QFATAL|Fatal|Killed/) {
            for (j = i; j <= n && j < i + 8 && shown < 60; ++j) {
                print "  " out[j]
                ++shown
            }
            i = j - 1
        }
    print "  -- its last lines:"
    for (i = (n > 15 ? n - 14 : 1); i <= n; ++i)
        print "  " out[i]
    name = ""
}
