-- Who is calling, and what they may do. Every policy and every procedure decides through these
-- helpers, and they read only membership rows (profiles, user_permissions, organizations), never
-- metadata that users can edit.
--
-- They are PL/pgSQL so that they can precede the tables they read: a PL/pgSQL body is resolved
-- when it first runs. The helpers that read tables are security definer, so policies on those
-- same tables do not recurse into them.

-- The caller as every procedure sees it.
create type app_private.member as (
    profile_id uuid,
    organization_id uuid,
    auth_user_id uuid,
    is_admin boolean,
    is_owner boolean,
    name text,
    email text,
    time_zone text
);

-- The organization whose rows the caller may see, or null (then every policy denies): the caller
-- must have a live, active profile in an active organization. A blocked member, or a member of a
-- suspended organization, therefore reads nothing, even with a valid token.
create function app_private.current_org_id()
returns uuid
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select p.organization_id
        from public.profiles p
        join public.organizations o on o.id = p.organization_id
        where p.auth_user_id = auth.uid()
          and p.deleted_at is null
          and p.status = 'active'
          and o.status = 'active'
    );
end
$$;

-- For policies: administrators pass every code.
create function app_private.has_permission(p_code text)
returns boolean
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return exists (
        select 1
        from public.profiles p
        join public.organizations o on o.id = p.organization_id
        where p.auth_user_id = auth.uid()
          and p.deleted_at is null
          and p.status = 'active'
          and o.status = 'active'
          and (p.is_admin
               or exists (select 1
                          from public.user_permissions up
                          where up.profile_id = p.id and up.permission_code = p_code))
    );
end
$$;

-- The first call of every procedure. The order of the checks is the order in which the client
-- explains a refusal: no session, no membership, the member's own state, then the organization's.
create function app_private.require_member()
returns app_private.member
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_uid uuid := auth.uid();
    v_profile record;
begin
    if v_uid is null then
        raise exception 'ERR_UNAUTHENTICATED';
    end if;
    select p.id, p.organization_id, p.is_admin, p.name, p.email, p.status,
           o.id as org_id, o.status as org_status, o.owner_user_id, o.time_zone
      into v_profile
      from public.profiles p
      left join public.organizations o on o.id = p.organization_id
     where p.auth_user_id = v_uid
       and p.deleted_at is null;
    if not found then
        raise exception 'ERR_NO_PROFILE';
    end if;
    if v_profile.status = 'blocked' then
        raise exception 'ERR_USER_BLOCKED';
    end if;
    if v_profile.status <> 'active' then
        raise exception 'ERR_INACTIVE_USER';
    end if;
    if v_profile.org_id is null then
        raise exception 'ERR_ORG_NOT_FOUND';
    end if;
    if v_profile.org_status = 'suspended' then
        raise exception 'ERR_ORG_SUSPENDED';
    end if;
    if v_profile.org_status <> 'active' then
        raise exception 'ERR_ORG_INACTIVE';
    end if;
    return row(v_profile.id, v_profile.organization_id, v_uid, v_profile.is_admin,
               v_profile.owner_user_id is not distinct from v_profile.id,
               v_profile.name, v_profile.email, v_profile.time_zone)::app_private.member;
end
$$;

-- Whether an already checked member holds a code (administrators hold every code).
create function app_private.caller_has(p_member app_private.member, p_code text)
returns boolean
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return p_member.is_admin
        or exists (select 1
                   from public.user_permissions up
                   where up.profile_id = p_member.profile_id
                     and up.permission_code = p_code);
end
$$;

create function app_private.require_permission(p_code text)
returns app_private.member
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
begin
    if not app_private.caller_has(v_member, p_code) then
        raise exception 'ERR_PERMISSION_DENIED';
    end if;
    return v_member;
end
$$;

create function app_private.require_any_permission(p_codes text[])
returns app_private.member
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
begin
    if v_member.is_admin
        or exists (select 1
                   from public.user_permissions up
                   where up.profile_id = v_member.profile_id
                     and up.permission_code = any (p_codes)) then
        return v_member;
    end if;
    raise exception 'ERR_PERMISSION_DENIED';
end
$$;

create function app_private.require_admin()
returns app_private.member
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
begin
    if not v_member.is_admin then
        raise exception 'ERR_PERMISSION_DENIED';
    end if;
    return v_member;
end
$$;

-- "Today" of the organization, whatever the session's zone.
create function app_private.org_today(p_member app_private.member)
returns date
language plpgsql
stable
set search_path = ''
as $$
begin
    return (now() at time zone p_member.time_zone)::date;
end
$$;

-- Writers of money take the organization row "for key share" (they do not exclude each other);
-- closings take it "for update", which waits for every writer and holds the next ones back, so a
-- closing sees a stable set of movements. Renaming the organization or changing its settings
-- takes a weaker lock ("for no key update") and never waits for either.
create function app_private.lock_organization(p_org uuid, p_exclusive boolean)
returns void
language plpgsql
security definer
set search_path = ''
as $$
begin
    if p_exclusive then
        perform 1 from public.organizations where id = p_org for update;
    else
        perform 1 from public.organizations where id = p_org for key share;
    end if;
end
$$;

-- Corrections may not reach into a closed period. financial_closings is created by a later
-- migration; this body is resolved only when it runs.
create function app_private.assert_period_open(p_org uuid, p_at timestamptz)
returns void
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    if exists (select 1
               from public.financial_closings c
               where c.organization_id = p_org
                 and c.status = 'closed'
                 and p_at between c.period_start and c.period_end) then
        raise exception 'ERR_PERIOD_CLOSED';
    end if;
end
$$;

-- One audit row, written in the procedure's own transaction. Sensitive values are masked here,
-- once for every caller, and the generated *_search columns (copies of names) are dropped.
create function app_private.write_audit(
    p_member app_private.member,
    p_action text,
    p_entity text,
    p_entity_id uuid,
    p_justification text,
    p_old jsonb,
    p_new jsonb
)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_old jsonb := p_old;
    v_new jsonb := p_new;
begin
    if jsonb_typeof(v_old) = 'object' then
        v_old := v_old - array(select k from jsonb_object_keys(v_old) k where k like '%\_search');
    end if;
    if jsonb_typeof(v_new) = 'object' then
        v_new := v_new - array(select k from jsonb_object_keys(v_new) k where k like '%\_search');
    end if;
    insert into public.audit_logs (organization_id, profile_id, action, entity, entity_id,
                                   justification, old_values, new_values)
    values (p_member.organization_id, p_member.profile_id, p_action, p_entity, p_entity_id,
            nullif(btrim(p_justification), ''),
            app_private.mask_sensitive(v_old), app_private.mask_sensitive(v_new));
end
$$;

revoke execute on function app_private.current_org_id() from public, anon;
revoke execute on function app_private.has_permission(text) from public, anon;
revoke execute on function app_private.require_member() from public, anon;
revoke execute on function app_private.caller_has(app_private.member, text) from public, anon;
revoke execute on function app_private.require_permission(text) from public, anon;
revoke execute on function app_private.require_any_permission(text[]) from public, anon;
revoke execute on function app_private.require_admin() from public, anon;
revoke execute on function app_private.org_today(app_private.member) from public, anon;
revoke execute on function app_private.lock_organization(uuid, boolean) from public, anon;
revoke execute on function app_private.assert_period_open(uuid, timestamptz) from public, anon;
revoke execute on function app_private.write_audit(app_private.member, text, text, uuid, text, jsonb, jsonb)
    from public, anon;

-- Policies run with the caller's privileges: these two are all they call.
grant execute on function app_private.current_org_id() to authenticated;
grant execute on function app_private.has_permission(text) to authenticated;
