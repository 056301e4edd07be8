# How every object of the DOS build's helper programs (g++ -m16) is compiled
# and linked. Set here, not seeded into the cache, so that an older build
# folder cannot keep an earlier choice after a plain reconfigure.
#
# -msoft-float: no x87 instruction. Every function of a program is built
# here, so the calls may pass arguments and small results in registers, on a
# stack aligned to 4 bytes.
add_compile_options(
  -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-stack-protector
  -msoft-float -mregparm=3 -mpreferred-stack-boundary=2 -freg-struct-return
  -fomit-frame-pointer)
add_link_options(-m16 -nostdlib -static -no-pie -Wl,--build-id=none)
