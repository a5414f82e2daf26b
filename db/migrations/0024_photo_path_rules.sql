-- A profile photo path follows the object-name rules of the storage service, not only the
-- organization-folder prefix: with a `.` or `..` segment, `<own org>/../<other org>/x.png` starts
-- with the caller's folder yet names another organization's file once a client normalises it.
-- The rules match the storage service's: no empty, `.` or `..` segment, no control character,
-- and none of `\`, `?`, `#`, `%`.
create or replace function public.set_my_photo(p_photo_path text default null)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
    v_path text := nullif(btrim(p_photo_path), '');
begin
    if v_path is not null and (
        not starts_with(v_path, v_member.organization_id::text || '/')
        or v_path ~ '[\\?#%[:cntrl:]]'
        or exists (select 1 from unnest(string_to_array(v_path, '/')) as s (segment)
                   where s.segment in ('', '.', '..'))
    ) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.profiles set photo_path = v_path where id = v_member.profile_id;
end
$$;

revoke execute on function public.set_my_photo(text) from public, anon;
grant execute on function public.set_my_photo(text) to authenticated;
