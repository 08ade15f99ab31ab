# Only libcurl, over OpenSSL. Debian's last two patches make its GnuTLS and NSS flavours: taken
# back off, as Debian does for the OpenSSL one.
patch -R -p1 -s <debian/patches/99_nss.patch
patch -R -p1 -s <debian/patches/90_gnutls.patch
zx_cmake_build -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_OPENSSL=ON \
  -DOPENSSL_ROOT_DIR="$ZX_PREFIX" -DOPENSSL_USE_STATIC_LIBS=ON -DCURL_ZLIB=ON \
  -DCURL_DISABLE_LDAP=ON -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_BROTLI=OFF \
  -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DENABLE_MANUAL=OFF -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none
