# Prints a toolkit program's grab and its shown top-level windows with their state:
# gdb -p PID -batch -x toplevels.gdb. A close request is dropped while another window holds
# the grab or the window is insensitive.
set $grab = ((void*(*)(void))gtk_grab_get_current)()
printf "toolkit grab: %p\n", $grab
set $l = (void**)((void*(*)(void))gtk_window_list_toplevels)()
while $l
  set $w = $l[0]
  if ((int(*)(void*))gtk_widget_get_visible)($w)
    printf "shown window %p: sensitive %d, modal %d", $w, ((int(*)(void*))gtk_widget_get_sensitive)($w), ((int(*)(void*))gtk_window_get_modal)($w)
    set $t = (char*)((char*(*)(void*))gtk_window_get_title)($w)
    if $t
      printf ", title %s", $t
    end
    printf "\n"
  end
  set $l = (void**)$l[1]
end
