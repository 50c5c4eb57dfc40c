# The sizes at which the Linux icon is installed (hicolor/<size>x<size>/apps/),
# and the picture of resources/ that each size is made from; besides these
# the scalable icons/tolvane-loader.svg. Included by the install steps and
# by the archive's contents test, in the build and in cmake -P scripts.
set(TOLVANE_ICON_SIZES 16 24 32 48 64 128 256)

# The picture for `size`, relative to resources/.
function(tolvane_icon_picture out_var size)
  if(size EQUAL 32)
    set(${out_var} "tolvane-loader.png" PARENT_SCOPE)  # the icon's own frame
  else()
    set(${out_var} "icons/tolvane-loader-${size}.png" PARENT_SCOPE)
  endif()
endfunction()
