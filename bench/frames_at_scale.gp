# Frame time against the number of documents: the landed drawing, the drawing
# before documents shared their file's texture, and now; all in view and with
# nine in ten behind the camera. Called by scripts/bench.sh:
#   gnuplot -e "table='...dat'; picture='...png'" bench/frames_at_scale.gp
set terminal pngcairo size 900,560 font ",11"
set output picture
set title "One frame (renderFrame with the swap), llvmpipe, 1024x768"
set xlabel "documents in the world"
set ylabel "frame time (ms, median)"
set logscale x
set xrange [80:12500]
set yrange [0:*]
set xtics (100, 300, 1000, 3000, 10000)
set key top left
set grid
plot table using 1:2 with linespoints lw 2 pt 7 lc rgb "#c0392b" title "in view, landed drawing", \
     table using 1:3 with linespoints lw 2 pt 9 lc rgb "#8e44ad" title "in view, before (own lists and textures)", \
     table using 1:4 with linespoints lw 2 pt 5 lc rgb "#e67e22" title "in view, now", \
     table using 1:5 with linespoints lw 1 dt 2 pt 7 lc rgb "#2c3e50" title "9 in 10 behind, landed drawing", \
     table using 1:6 with linespoints lw 1 dt 2 pt 9 lc rgb "#16a085" title "9 in 10 behind, before", \
     table using 1:7 with linespoints lw 1 dt 2 pt 5 lc rgb "#2980b9" title "9 in 10 behind, now"
