# Prints a toolkit program's grab and its shown top-level windows with their state:
# gdb -p PID -batch -x toplevels.gdb. A close request is dropped while another window holds
# the grab or the window is insensitive; each window's group can hold a grab of its own.
set $grab = ((void*(*)(void))gtk_grab_get_current)()
printf "toolkit grab: %p\n", $grab
set $l = (void**)((void*(*)(void))gtk_window_list_toplevels)()
while $l
  set $w = $l[0]
  if ((int(*)(void*))gtk_widget_get_visible)($w)
    printf "shown window %p: sensitive %d, modal %d", $w, ((int(*)(void*))gtk_widget_get_sensitive)($w), ((int(*)(void*))gtk_window_get_modal)($w)
    printf ", group grab %p", ((void*(*)(void*))gtk_window_group_get_current_grab)(((void*(*)(void*))gtk_window_get_group)($w))
    set $t = (char*)((char*(*)(void*))gtk_window_get_title)($w)
    if $t
      printf ", title %s", $t
    end
    printf "\n"
  end
  set $l = (void**)$l[1]
end
# The display's event queue: GDK's own (its head and its pause count, at their offsets in
# GTK 3.24's GdkDisplay) and the events Xlib has read but not yet handed on. A close that
# waits there while the main loop sleeps was read but never dispatched.
set $d = ((void*(*)(void))gdk_display_get_default)()
printf "toolkit queue: head %p, pause %u\n", *(void**)((char*)$d + 24), *(unsigned*)((char*)$d + 48)
printf "xlib queued: %d\n", ((int(*)(void*, int))XEventsQueued)(((void*(*)(void*))gdk_x11_display_get_xdisplay)($d), 0)
