-- The procedures of a session: the snapshot loaded at every sign-in and token refresh, joining an
-- organization (by invitation or by creating one), and the member's own profile.

-- Runs on every auth event that carries a session, so it is read-only and costs two primary-key
-- lookups plus three small indexed reads. The member checks are require_member's, so the session
-- gate and every procedure refuse a member for the same reason.
create function public.get_session_context()
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
begin
    return (
        select jsonb_build_object(
            'profile_id', p.id,
            'name', p.name,
            'email', p.email,
            'photo_path', p.photo_path,
            'is_admin', p.is_admin,
            'is_owner', v_member.is_owner,
            'organization', jsonb_build_object('id', o.id, 'name', o.name),
            -- An administrator holds every code: the client then needs no special case.
            'permissions', case
                when p.is_admin then
                    (select coalesce(jsonb_agg(c.code order by c.code), '[]')
                     from public.permissions c)
                else
                    (select coalesce(jsonb_agg(up.permission_code order by up.permission_code), '[]')
                     from public.user_permissions up
                     where up.profile_id = p.id)
                end,
            -- Blocked members count: they still occupy a place in the organization.
            'usage', jsonb_build_object(
                'users', (select count(*)
                          from public.profiles m
                          where m.organization_id = p.organization_id
                            and m.deleted_at is null)),
            -- The same row the pre-login gate reads, so both gates agree.
            'maintenance', coalesce(
                (select jsonb_build_object('enabled', c.maintenance_enabled,
                                           'message', c.maintenance_message)
                 from public.app_config c
                 where c.id = 1),
                jsonb_build_object('enabled', false, 'message', ''))
        )
        from public.profiles p
        join public.organizations o on o.id = p.organization_id
        where p.id = v_member.profile_id
    );
end
$$;

-- Turns the pending invitation of the caller's e-mail into a profile with the invited name, role
-- and codes. The client calls it when the session context reports ERR_NO_PROFILE.
create function public.accept_invitation()
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_uid uuid := auth.uid();
    v_email text;
    v_invitation public.organization_invitations;
    v_profile public.profiles;
    v_time_zone text;
begin
    if v_uid is null then
        raise exception 'ERR_UNAUTHENTICATED';
    end if;
    -- One user's membership is created under one lock, shared with create_own_organization:
    -- two devices signing in at once, or a join racing an onboarding, cannot both insert.
    perform pg_advisory_xact_lock(hashtextextended('org:' || v_uid::text, 0));
    -- A removed profile also blocks: the auth user id is unique among all profiles.
    if exists (select 1 from public.profiles p where p.auth_user_id = v_uid) then
        raise exception 'ERR_ALREADY_MEMBER';
    end if;
    select lower(btrim(u.email)) into v_email from auth.users u where u.id = v_uid;
    if not found then
        raise exception 'ERR_UNAUTHENTICATED';
    end if;
    select i.* into v_invitation
      from public.organization_invitations i
     where i.email = v_email
       and i.status = 'pending'
       for update;
    if not found then
        raise exception 'ERR_NO_INVITATION';
    end if;

    insert into public.profiles (organization_id, auth_user_id, name, email, is_admin)
    values (v_invitation.organization_id, v_uid, v_invitation.name, v_email, v_invitation.is_admin)
    returning * into v_profile;
    -- Administrators hold every code through is_admin; rows for them would only go stale.
    if not v_invitation.is_admin then
        insert into public.user_permissions (profile_id, permission_code, organization_id)
        select v_profile.id, c.code, v_profile.organization_id
          from public.permissions c
         where c.code = any (v_invitation.permission_codes);
    end if;
    update public.organization_invitations
       set status = 'accepted', accepted_at = now(), auth_user_id = v_uid
     where id = v_invitation.id;

    select o.time_zone into v_time_zone from public.organizations o where o.id = v_profile.organization_id;
    perform app_private.write_audit(
        row(v_profile.id, v_profile.organization_id, v_uid, v_profile.is_admin, false,
            v_profile.name, v_profile.email, v_time_zone)::app_private.member,
        'member_join', 'profiles', v_profile.id, null, null,
        to_jsonb(v_profile) || jsonb_build_object('permission_codes', v_invitation.permission_codes));
end
$$;

-- Onboarding of an account without invitation: the organization and its owner's profile, as
-- administrator and principal administrator. The onboarding page repeats the call when the
-- password step after it fails, so a repeated call by the owner succeeds without change.
create function public.create_own_organization(p_name text, p_owner_name text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_uid uuid := auth.uid();
    v_name text := btrim(p_name);
    v_owner_name text := btrim(p_owner_name);
    v_existing record;
    v_email text;
    v_organization_id uuid;
    v_profile_id uuid;
begin
    if v_uid is null then
        raise exception 'ERR_UNAUTHENTICATED';
    end if;
    if coalesce(v_name, '') = '' or coalesce(v_owner_name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_name) not between 2 and 120 or char_length(v_owner_name) not between 2 and 120 then
        raise exception 'ERR_INVALID_NAME';
    end if;
    -- Two concurrent calls (a double submit) serialize here; the second then finds the first's
    -- profile and returns, so one organization results.
    perform pg_advisory_xact_lock(hashtextextended('org:' || v_uid::text, 0));
    select p.id, p.deleted_at, o.owner_user_id
      into v_existing
      from public.profiles p
      left join public.organizations o on o.id = p.organization_id
     where p.auth_user_id = v_uid;
    if found then
        if v_existing.deleted_at is null and v_existing.owner_user_id = v_existing.id then
            return;
        end if;
        raise exception 'ERR_ALREADY_MEMBER';
    end if;
    select lower(btrim(u.email)) into v_email from auth.users u where u.id = v_uid;
    if not found then
        raise exception 'ERR_UNAUTHENTICATED';
    end if;

    insert into public.organizations (name) values (v_name) returning id into v_organization_id;
    insert into public.profiles (organization_id, auth_user_id, name, email, is_admin)
    values (v_organization_id, v_uid, v_owner_name, coalesce(v_email, ''), true)
    returning id into v_profile_id;
    update public.organizations set owner_user_id = v_profile_id where id = v_organization_id;
end
$$;

-- The guided tour started by itself once; it must not start by itself again.
create function public.set_my_onboarding_done()
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
begin
    update public.profiles
       set onboarding_done = true
     where id = v_member.profile_id
       and not onboarding_done;
end
$$;

create function public.set_my_name(p_name text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
    v_name text := btrim(p_name);
begin
    if coalesce(v_name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_name) not between 2 and 120 then
        raise exception 'ERR_INVALID_NAME';
    end if;
    update public.profiles set name = v_name where id = v_member.profile_id;
end
$$;

-- The photo must lie in the caller's organization folder (where the storage policies let the
-- member upload), so a profile cannot point at another organization's file. Null clears it.
create function public.set_my_photo(p_photo_path text default null)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
    v_path text := nullif(btrim(p_photo_path), '');
begin
    if v_path is not null and not starts_with(v_path, v_member.organization_id::text || '/') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.profiles set photo_path = v_path where id = v_member.profile_id;
end
$$;

revoke execute on function public.get_session_context() from public, anon;
revoke execute on function public.accept_invitation() from public, anon;
revoke execute on function public.create_own_organization(text, text) from public, anon;
revoke execute on function public.set_my_onboarding_done() from public, anon;
revoke execute on function public.set_my_name(text) from public, anon;
revoke execute on function public.set_my_photo(text) from public, anon;

grant execute on function public.get_session_context() to authenticated;
grant execute on function public.accept_invitation() to authenticated;
grant execute on function public.create_own_organization(text, text) to authenticated;
grant execute on function public.set_my_onboarding_done() to authenticated;
grant execute on function public.set_my_name(text) to authenticated;
grant execute on function public.set_my_photo(text) to authenticated;
