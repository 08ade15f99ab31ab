# PhysicsFS as a static library, from the copy inside another Debian source package (the physfs
# source package itself is not fetchable), with every archiver it has.
sources=$(ls *.c)
for f in $sources; do
  echo "$CC -O2 -Wall -c $f -o ${f%.c}.o"
done | xargs -P "$ZX_JOBS" -I{} sh -c {}
rm -f libphysfs.a
$AR rcs libphysfs.a *.o
mkdir -p "$ZX_PREFIX/include" "$ZX_PREFIX/lib"
cp physfs.h "$ZX_PREFIX/include/"
cp libphysfs.a "$ZX_PREFIX/lib/"
zx_write_pc physfs "$(sed -n 's/^#define PHYSFS_VER_\(MAJOR\|MINOR\|PATCH\) //p' physfs.h | paste -sd.)" \
  '-I${includedir}' '-L${libdir} -lphysfs' '-ladvapi32 -lshell32 -luuid -lole32'
