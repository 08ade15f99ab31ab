# TinyXML with STL strings, as Debian's patched header asks for.
for f in tinystr tinyxml tinyxmlerror tinyxmlparser; do
  echo "$CXX -O2 -Wall -c $f.cpp -o $f.o"
done | xargs -P "$ZX_JOBS" -I{} sh -c {}
rm -f libtinyxml.a
$AR rcs libtinyxml.a tinystr.o tinyxml.o tinyxmlerror.o tinyxmlparser.o
mkdir -p "$ZX_PREFIX/include" "$ZX_PREFIX/lib"
cp tinyxml.h tinystr.h "$ZX_PREFIX/include/"
cp libtinyxml.a "$ZX_PREFIX/lib/"
zx_write_pc tinyxml 2.6.2 '-I${includedir}' '-L${libdir} -ltinyxml'
