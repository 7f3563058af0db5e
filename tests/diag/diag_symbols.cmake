# Run by CTest as `cmake -DWITH=<varnoth147> -DWITHOUT=<varnoth> -P ...`:
# the 1.47 program carries every diagnostic routine and variable although
# nothing calls them, the 1.58 program none of them. Reads `nm -C`.
set(names
  canvas_clear text_extent canvas_put canvas_col band_top band_bottom
  board2str pos2str pos2fen dump_node dump_node_short print_book_position
  const_one timer_start timer_stop timer_reset timer_running timer_start_time timer_stop_time
  trace_at gauss_weight print_marks clock_above
  xray_line_attackers xray_rook_attackers xray_bishop_attackers
  path_tempo_penalty tempo_cache)

function(defined_symbols program out)
  execute_process(COMMAND nm -C --defined-only ${program}
    OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${program}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

defined_symbols(${WITH} with_text)
defined_symbols(${WITHOUT} without_text)
set(failed "")
foreach(name ${names})
  # A defined symbol's line: address, type, then the name, a function's
  # followed by its parameter list.
  set(pattern "\n[0-9a-fA-F]+ [A-Za-z] ${name}(\\(|\n)")
  if(NOT "\n${with_text}" MATCHES "${pattern}")
    list(APPEND failed "${name} missing from ${WITH}")
  endif()
  if("\n${without_text}" MATCHES "${pattern}")
    list(APPEND failed "${name} present in ${WITHOUT}")
  endif()
endforeach()
if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "${failed}")
endif()
